// Activation objects for renderers: the audio renderer, bound to an endpoint
// by MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID, and the video renderer, which
// the stand-in does not have.
#include <new>

#include "platform/mf/attribute_store.h"
#include "platform/mf/audio_renderer.h"
#include "platform/mf/work_queue.h"

namespace platform::mf {
namespace {

// Holds the endpoint id an activated audio renderer is bound to; the id is fixed at construction,
// and it is empty when no MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID was set.
class RendererTarget final : public ComObject<IAudioRendererTarget> {
public:
    explicit RendererTarget(std::u16string endpoint_id) : m_endpoint_id(std::move(endpoint_id)) {}
    std::u16string EndpointId() override { return m_endpoint_id; }

private:
    const std::u16string m_endpoint_id;
};

class AudioRendererActivate final : public AttributesObject<IMFActivate> {
public:
    // The endpoint id is read from the activation's own attributes at each call, so a SetString
    // made before activation is what the new object carries. A missing attribute, or one of
    // another type, gives an empty id rather than a failure. QueryInterface on the new target
    // decides whether riid is supported.
    HRESULT ActivateObject(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        std::u16string endpoint_id;
        if (FAILED(GetStringFrom(attributes(), MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID, &endpoint_id)))
            endpoint_id.clear();
        auto target = ComPtr<IAudioRendererTarget>::Adopt(new (std::nothrow) RendererTarget(endpoint_id));
        if (!target) return E_OUTOFMEMORY;
        return target->QueryInterface(riid, ppv);
    }
    HRESULT ShutdownObject() override { return S_OK; }
    HRESULT DetachObject() override { return S_OK; }
};

// Activation always fails with MF_E_TOPO_CODEC_NOT_FOUND, so an output node using it can be built,
// but asking it for its object fails.
class VideoRendererActivate final : public AttributesObject<IMFActivate> {
public:
    HRESULT ActivateObject(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return MF_E_TOPO_CODEC_NOT_FOUND;
    }
    HRESULT ShutdownObject() override { return S_OK; }
    HRESULT DetachObject() override { return S_OK; }
};

// Shared by both creators: it clears the out pointer first, then refuses with
// MF_E_PLATFORM_NOT_INITIALIZED unless the pipeline is running.
template <typename Activate>
HRESULT MakeActivate(IMFActivate** ppActivate) {
    if (!ppActivate) return E_POINTER;
    *ppActivate = nullptr;
    if (!PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
    *ppActivate = new (std::nothrow) Activate;
    return *ppActivate ? S_OK : E_OUTOFMEMORY;
}

class Attributes final : public AttributesObject<IMFAttributes> {};

}  // namespace
}  // namespace platform::mf

HRESULT MFCreateAudioRendererActivate(IMFActivate** ppActivate) {
    return platform::mf::MakeActivate<platform::mf::AudioRendererActivate>(ppActivate);
}

// The window handle is ignored; creation succeeds, and only ActivateObject reports that there is
// no video renderer.
HRESULT MFCreateVideoRendererActivate(HWND, IMFActivate** ppActivate) {
    return platform::mf::MakeActivate<platform::mf::VideoRendererActivate>(ppActivate);
}

// The size hint is ignored, and unlike the other creators this one does not require the pipeline
// to be running.
HRESULT MFCreateAttributes(IMFAttributes** ppMFAttributes, UINT32) {
    if (!ppMFAttributes) return E_POINTER;
    *ppMFAttributes = new (std::nothrow) platform::mf::Attributes;
    return *ppMFAttributes ? S_OK : E_OUTOFMEMORY;
}
