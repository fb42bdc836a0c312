// The system device enumerator, a class every thread of the process can
// create once it has joined an apartment.
#include <new>

#include "platform/com/com_object.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/audio_renderer_devices.h"
#include "platform/dshow/moniker_enumerator.h"
#include "platform/dshow/moniker_list.h"

namespace platform::dshow {
namespace {

class SystemDeviceEnum final : public ComObject<ICreateDevEnum> {
public:
    HRESULT CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD) override {
        if (ppEnumMoniker == nullptr) return E_POINTER;
        *ppEnumMoniker = nullptr;
        if (clsidDeviceClass == CLSID_AudioRendererCategory) {
            std::vector<ComPtr<IMoniker>> renderers = AudioRendererMonikers();
            if (renderers.empty()) return S_FALSE;
            *ppEnumMoniker = new (std::nothrow) MonikerList(std::move(renderers));
            return *ppEnumMoniker != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        // Other categories than these two are empty.
        if (clsidDeviceClass != CLSID_VideoInputDeviceCategory) return S_FALSE;
        std::vector<VideoInputDevice> devices = FindVideoInputDevices();
        if (devices.empty()) return S_FALSE;
        *ppEnumMoniker = new (std::nothrow) MonikerEnumerator(std::move(devices));
        return *ppEnumMoniker != nullptr ? S_OK : E_OUTOFMEMORY;
    }
};

HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv) {
    auto* object = new (std::nothrow) SystemDeviceEnum;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// Known from the moment the platform library is loaded.
[[maybe_unused]] const bool g_registered = [] {
    RegisterBuiltInClass(CLSID_SystemDeviceEnum, CreateSystemDeviceEnum);
    return true;
}();

}  // namespace
}  // namespace platform::dshow
