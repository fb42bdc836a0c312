// The endpoint enumerator, a built-in class of the component runtime.
#include <new>

#include "platform/audio/endpoint_notifier.h"
#include "platform/audio/mm_device.h"
#include "platform/com/com_object.h"
#include "platform/com/com_runtime.h"
#include "platform/machine/machine_backend.h"

namespace platform::audio {
namespace {

// eAll matches every record. Otherwise the render-ness of the flow and the record must agree, so
// eCapture matches any record whose flow is not render.
bool InFlow(const EndpointRecord& record, EDataFlow flow) {
    return flow == eAll || (flow == eRender) == (record.flow == AudioFlow::kRender);
}

class DeviceEnumerator final : public ComObject<IMMDeviceEnumerator> {
public:
    // Unknown flows and unknown state bits are rejected. A mask of 0 gives an empty collection.
    // Records are moved out of the fresh list ListAudioEndpoints returns.
    HRESULT EnumAudioEndpoints(EDataFlow dataFlow, DWORD dwStateMask, IMMDeviceCollection** ppDevices) override {
        if (!ppDevices) return E_POINTER;
        *ppDevices = nullptr;
        if (dataFlow < eRender || dataFlow > eAll || (dwStateMask & ~DEVICE_STATEMASK_ALL)) return E_INVALIDARG;
        std::vector<EndpointRecord> chosen;
        for (EndpointRecord& record : ListAudioEndpoints())
            if (InFlow(record, dataFlow) && (record.state & dwStateMask)) chosen.push_back(std::move(record));
        return MakeEndpointCollection(std::move(chosen), ppDevices);
    }

    // The role is only validated and does not affect the choice; eAll is rejected here. The
    // default is chosen by DefaultEndpoint from a fresh list, so it tracks the current states.
    HRESULT GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** ppEndpoint) override {
        if (!ppEndpoint) return E_POINTER;
        *ppEndpoint = nullptr;
        if ((dataFlow != eRender && dataFlow != eCapture) || role < eConsole || role > eCommunications)
            return E_INVALIDARG;
        const std::vector<EndpointRecord> records = ListAudioEndpoints();
        const EndpointRecord* found = DefaultEndpoint(records, dataFlow);
        if (!found) return E_NOTFOUND;
        *ppEndpoint = MakeEndpoint(*found);
        return *ppEndpoint ? S_OK : E_OUTOFMEMORY;
    }

    // Finds the endpoint in any state. Activate on the result fails later if it is not active.
    HRESULT GetDevice(LPCWSTR pwstrId, IMMDevice** ppDevice) override {
        if (!pwstrId || !ppDevice) return E_POINTER;
        *ppDevice = nullptr;
        const std::optional<EndpointRecord> found = FindAudioEndpoint(pwstrId);
        if (!found) return E_NOTFOUND;
        *ppDevice = MakeEndpoint(*found);
        return *ppDevice ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* pClient) override {
        return RegisterEndpointClient(pClient);
    }
    HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* pClient) override {
        return UnregisterEndpointClient(pClient);
    }
};

// Runs during static initialization; the flag exists only to run it. A machine without audio still
// gets an enumerator, while one whose audio lacks endpoint services does not. The creation
// reference is released after QueryInterface, so a failed query frees the object.
const bool g_registered = [] {
    RegisterBuiltInClass(CLSID_MMDeviceEnumerator, [](REFIID riid, void** ppv) -> HRESULT {
        // A system without the endpoint services has no such class.
        machine::AudioMachine* audio = machine::CurrentMachine().Audio();
        if (audio && !audio->EndpointServices()) return REGDB_E_CLASSNOTREG;
        auto* enumerator = new (std::nothrow) DeviceEnumerator;
        if (!enumerator) return E_OUTOFMEMORY;
        const HRESULT hr = enumerator->QueryInterface(riid, ppv);
        enumerator->Release();
        return hr;
    });
    return true;
}();

}  // namespace
}  // namespace platform::audio
