// The component's exports: its class objects and whether it may be
// unloaded. Nothing is registered anywhere; clients load the library by
// name and ask DllGetClassObject.
#include <new>

#include "lensview/lens_device_list.h"
#include "lensview/lens_preview.h"
#include "lensview/live_objects.h"
#include "platform/com/com_object.h"

namespace lensview {
namespace {

using Creator = HRESULT (*)(REFIID riid, void** ppv);

// The new preview is asked for the caller's interface, and the Release that follows gives up the
// reference this function held, so the caller's pointer is all that keeps the object once
// QueryInterface succeeds; DllGetClassObject uses the same pattern for the factory.
HRESULT CreatePreview(REFIID riid, void** ppv) {
    auto* preview = new (std::nothrow) CLensPreview;
    if (preview == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = preview->QueryInterface(riid, ppv);
    preview->Release();
    return hr;
}

// Each DllGetClassObject call makes its own factory, bound to one creator function; m_live counts
// it as a live object, so CanUnload stays false while any factory is held.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(Creator create) : m_create(create) {}

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused; *ppv has already been set to null, so every failure leaves it
        // null.
        if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
        return m_create(riid, ppv);
    }
    HRESULT LockServer(BOOL fLock) override {
        // Each TRUE must be matched by a FALSE before CanUnload can report true again.
        lensview::LockServer(fLock != FALSE);
        return S_OK;
    }

private:
    LiveObject m_live;
    const Creator m_create;
};

}  // namespace
}  // namespace lensview

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    using namespace lensview;
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    Creator create = nullptr;
    // Unknown class IDs are refused here, before anything is allocated.
    if (rclsid == CLSID_LensDeviceList) create = CLensDeviceList::Create;
    else if (rclsid == CLSID_LensPreview) create = CreatePreview;
    else return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory(create);
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// S_OK only when no object or factory is alive and every server lock has been released.
extern "C" HRESULT DllCanUnloadNow() { return lensview::CanUnload() ? S_OK : S_FALSE; }
