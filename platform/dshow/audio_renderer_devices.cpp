/*
 * Lists the audio renderer devices from the wave render devices that have an endpoint record, and
 * wraps each one as a moniker. FindAudioRenderers makes two entries per such device: one with the
 * wave product name, added in device order, and then, after all of those, one with the endpoint's
 * friendly name. Both entries carry the same endpoint id. AudioRendererMonikers turns each entry
 * into a RendererMoniker. Its BindToObject asks MakeAudioRendererFilter for the filter, and its
 * BindToStorage hands out a bag that answers only FriendlyName.
 */
#include "platform/dshow/audio_renderer_devices.h"

#include <new>

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/com/com_object.h"
#include "platform/dshow/graph_filters.h"
#include "platform/machine/machine_backend.h"
#include "platform/wave/wave_device_table.h"

namespace platform::dshow {
namespace {

// A read-only bag that holds a single name.
class RendererPropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit RendererPropertyBag(wstring16 name) : m_name(std::move(name)) {}

    HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override {
        if (!pszPropName || !pVar) return E_POINTER;
        if (wstring16_view(pszPropName) != u"FriendlyName") return E_INVALIDARG;
        // Only an empty or string variant is accepted. Any other type is refused before the
        // variant is touched.
        if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return E_INVALIDARG;
        // The string is allocated before VariantClear, so a failed allocation leaves the caller's
        // variant as it was.
        BSTR text = SysAllocStringLen(m_name.data(), static_cast<UINT>(m_name.size()));
        if (!text) return E_OUTOFMEMORY;
        // Frees any string the caller left in the variant, so overwriting it leaks nothing.
        VariantClear(pVar);
        pVar->vt = VT_BSTR;
        pVar->bstrVal = text;
        return S_OK;
    }
    // Writing always fails, because the bag's name is const.
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_FAIL; }

private:
    const wstring16 m_name;
};

class RendererMoniker final : public ComObject<IMoniker> {
public:
    explicit RendererMoniker(AudioRendererDevice device) : m_device(std::move(device)) {}

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) override {
        if (!ppvResult) return E_POINTER;
        *ppvResult = nullptr;
        return MakeAudioRendererFilter(m_device, riidResult, ppvResult);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        // With nothrow, a failed allocation gives null, which the next line reports as
        // E_OUTOFMEMORY.
        auto bag = ComPtr<RendererPropertyBag>::Adopt(new (std::nothrow) RendererPropertyBag(m_device.friendly_name));
        if (!bag) return E_OUTOFMEMORY;
        return bag->QueryInterface(riid, ppvObj);
    }

private:
    const AudioRendererDevice m_device;
};

}  // namespace

std::vector<AudioRendererDevice> FindAudioRenderers() {
    std::vector<AudioRendererDevice> renderers;
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    // With no audio machine or no endpoint services, the list is empty.
    if (!audio || !audio->EndpointServices()) return renderers;
    std::vector<AudioRendererDevice> full_names;
    for (const wave::WaveDevice& device : wave::WaveDevices(machine::AudioFlow::kRender)) {
        const std::optional<audio::EndpointRecord> endpoint = audio::FindAudioEndpoint(device.endpoint_id);
        // A wave device without an endpoint record is left out of both halves of the list.
        if (!endpoint) continue;
        renderers.push_back({device.product_name, device.endpoint_id});
        full_names.push_back({endpoint->friendly_name, device.endpoint_id});
    }
    // For example, devices A and B give [A product name, B product name, A friendly name, B
    // friendly name].
    renderers.insert(renderers.end(), full_names.begin(), full_names.end());
    return renderers;
}

std::vector<ComPtr<IMoniker>> AudioRendererMonikers() {
    std::vector<ComPtr<IMoniker>> monikers;
    // The loop takes each entry of the returned temporary by non-const reference, so the device
    // can be moved into its moniker.
    for (AudioRendererDevice& device : FindAudioRenderers()) {
        auto moniker = ComPtr<IMoniker>::Adopt(new (std::nothrow) RendererMoniker(std::move(device)));
        // If an allocation fails, that entry is dropped, so the list can be shorter than
        // FindAudioRenderers' list.
        if (moniker) monikers.push_back(std::move(moniker));
    }
    return monikers;
}

}  // namespace platform::dshow
