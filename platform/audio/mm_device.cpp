/*
 * Gives the enumerator's endpoint objects. Each Endpoint keeps the record it was made with, but
 * looks up the endpoint's current state by id for GetState and Activate. Activate makes either an
 * audio client, built from the mix format and period size read at that moment, or an endpoint
 * volume. The property store serves three strings from the record read-only. A collection keeps
 * its records and makes a new Endpoint on every Item call.
 */
#include "platform/audio/mm_device.h"

#include <new>
#include <utility>

#include "platform/audio/audio_client.h"
#include "platform/audio/endpoint_volume.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_object.h"
#include "platform/machine/machine_backend.h"
#include "platform/types/wstr.h"

namespace platform::audio {
namespace {

// The endpoint's read-only properties.
class EndpointProperties final : public ComObject<IPropertyStore> {
public:
    // The store holds a fixed three keys, in this order, for GetAt.
    explicit EndpointProperties(const EndpointRecord& record)
        : m_values{{PKEY_Device_FriendlyName, record.friendly_name},
                   {PKEY_Device_DeviceDesc, record.description},
                   {PKEY_DeviceInterface_FriendlyName, record.device_name}} {}

    HRESULT GetCount(DWORD* cProps) override {
        if (!cProps) return E_POINTER;
        *cProps = static_cast<DWORD>(m_values.size());
        return S_OK;
    }
    HRESULT GetAt(DWORD iProp, PROPERTYKEY* pkey) override {
        if (!pkey) return E_POINTER;
        if (iProp >= m_values.size()) return E_INVALIDARG;
        *pkey = m_values[iProp].first;
        return S_OK;
    }
    // An unknown key still succeeds, leaving the PROPVARIANT empty as PropVariantInit made it.
    HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) override {
        if (!pv) return E_POINTER;
        PropVariantInit(pv);
        for (const auto& [known, text] : m_values)
            if (known == key) return InitPropVariantFromString(text.c_str(), pv);
        return S_OK;
    }
    HRESULT SetValue(REFPROPERTYKEY, const PROPVARIANT&) override { return STG_E_ACCESSDENIED; }
    HRESULT Commit() override { return STG_E_ACCESSDENIED; }

private:
    std::vector<std::pair<PROPERTYKEY, std::u16string>> m_values;
};

class Endpoint final : public ComObject<IMMDevice> {
public:
    explicit Endpoint(EndpointRecord record) : m_record(std::move(record)) {}

    // The interface is checked first, so an unsupported one gives E_NOINTERFACE even for an
    // endpoint that has gone. Only an active endpoint on a machine with audio can be activated.
    HRESULT Activate(REFIID iid, DWORD, PROPVARIANT*, void** ppInterface) override {
        if (!ppInterface) return E_POINTER;
        *ppInterface = nullptr;
        if (iid != IAudioClient::kIID && iid != IAudioEndpointVolume::kIID) return E_NOINTERFACE;
        machine::AudioMachine* audio = machine::CurrentMachine().Audio();
        if (!audio || CurrentState() != DEVICE_STATE_ACTIVE) return AUDCLNT_E_DEVICE_INVALIDATED;
        if (iid == IAudioEndpointVolume::kIID) return MakeEndpointVolume(m_record, ppInterface);
        auto* client = new (std::nothrow) AudioClient(m_record.devinst, m_record.flow,
                                                      audio->MixFormat(m_record.devinst, m_record.flow),
                                                      audio->PeriodFrames(m_record.devinst, m_record.flow));
        if (!client) return E_OUTOFMEMORY;
        *ppInterface = static_cast<IAudioClient*>(client);
        return S_OK;
    }

    HRESULT OpenPropertyStore(DWORD stgmAccess, IPropertyStore** ppProperties) override {
        if (!ppProperties) return E_POINTER;
        *ppProperties = nullptr;
        // Only read access is allowed, matching a store whose writes are refused.
        if (stgmAccess != STGM_READ) return STG_E_ACCESSDENIED;
        auto* store = new (std::nothrow) EndpointProperties(m_record);
        if (!store) return E_OUTOFMEMORY;
        *ppProperties = store;
        return S_OK;
    }

    // The string is allocated with CoTaskMemAlloc for the caller to free; its length counts the
    // terminator.
    HRESULT GetId(LPWSTR* ppstrId) override {
        if (!ppstrId) return E_POINTER;
        const size_t length = m_record.id.size() + 1;
        *ppstrId = static_cast<LPWSTR>(CoTaskMemAlloc(length * sizeof(WCHAR)));
        if (!*ppstrId) return E_OUTOFMEMORY;
        wstr_copy(*ppstrId, length, m_record.id);
        return S_OK;
    }

    HRESULT GetState(DWORD* pdwState) override {
        if (!pdwState) return E_POINTER;
        *pdwState = CurrentState();
        return S_OK;
    }

private:
    // The state now, not when the object was made.
    DWORD CurrentState() const {
        // A lookup on every call, so an endpoint that has left the list reads as not present.
        const std::optional<EndpointRecord> now = FindAudioEndpoint(m_record.id);
        return now ? now->state : DEVICE_STATE_NOTPRESENT;
    }

    const EndpointRecord m_record;
};

class EndpointCollection final : public ComObject<IMMDeviceCollection> {
public:
    explicit EndpointCollection(std::vector<EndpointRecord> records) : m_records(std::move(records)) {}

    HRESULT GetCount(UINT* pcDevices) override {
        if (!pcDevices) return E_POINTER;
        *pcDevices = static_cast<UINT>(m_records.size());
        return S_OK;
    }
    // Each call makes a new object, so two calls for the same index return distinct objects.
    HRESULT Item(UINT nDevice, IMMDevice** ppDevice) override {
        if (!ppDevice) return E_POINTER;
        *ppDevice = nullptr;
        if (nDevice >= m_records.size()) return E_INVALIDARG;
        *ppDevice = MakeEndpoint(m_records[nDevice]);
        return *ppDevice ? S_OK : E_OUTOFMEMORY;
    }

private:
    const std::vector<EndpointRecord> m_records;
};

}  // namespace

IMMDevice* MakeEndpoint(const EndpointRecord& record) { return new (std::nothrow) Endpoint(record); }

HRESULT MakeEndpointCollection(std::vector<EndpointRecord> records, IMMDeviceCollection** ppDevices) {
    *ppDevices = new (std::nothrow) EndpointCollection(std::move(records));
    return *ppDevices ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::audio
