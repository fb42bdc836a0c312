/*
 * Provides the media-source side of playing a WAVE file. WaveSource shares ownership of the parsed
 * file and forwards the event-generator calls to its EventQueue. On request it builds a new
 * descriptor chain that describes the file's format: presentation descriptor, then stream
 * descriptor, then type handler, then media type. Shutdown drops the file, after which Samples
 * returns null and every call that checks it returns MF_E_SHUTDOWN. Start, Stop and Pause do
 * nothing beyond that check.
 */
#include "platform/mf/wave_source.h"

#include <new>

#include "platform/mf/attribute_store.h"
#include "platform/mf/event_queue.h"

namespace platform::mf {
namespace {

class AudioMediaType final : public AttributesObject<IMFMediaType> {
public:
    // Each attribute copies a WaveFile field; bits per sample is the container size, for example
    // 24 for 24-bit PCM.
    explicit AudioMediaType(const WaveFile& wave) {
        attributes().Set(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        attributes().Set(MF_MT_SUBTYPE, wave.floating_point ? MFAudioFormat_Float : MFAudioFormat_PCM);
        attributes().Set(MF_MT_AUDIO_NUM_CHANNELS, UINT32(wave.channels));
        attributes().Set(MF_MT_AUDIO_SAMPLES_PER_SECOND, UINT32(wave.sample_rate));
        attributes().Set(MF_MT_AUDIO_BITS_PER_SAMPLE, UINT32(wave.bits_per_sample));
        attributes().Set(MF_MT_AUDIO_BLOCK_ALIGNMENT, UINT32(wave.block_align));
    }
    // The major type is read back from the attribute store, so it reports what the constructor
    // set.
    HRESULT GetMajorType(GUID* pguidMajorType) override { return GetGUID(MF_MT_MAJOR_TYPE, pguidMajorType); }
};

class TypeHandler final : public ComObject<IMFMediaTypeHandler> {
public:
    explicit TypeHandler(ComPtr<IMFMediaType> type) : m_type(std::move(type)) {}
    // The handler offers only the one type given at construction, as both its major type and its
    // current type.
    HRESULT GetMajorType(GUID* pguidMajorType) override { return m_type->GetMajorType(pguidMajorType); }
    HRESULT GetCurrentMediaType(IMFMediaType** ppMediaType) override {
        if (!ppMediaType) return E_POINTER;
        *ppMediaType = ComPtr<IMFMediaType>(m_type).Detach();
        return S_OK;
    }

private:
    ComPtr<IMFMediaType> m_type;
};

class StreamDescriptor final : public AttributesObject<IMFStreamDescriptor> {
public:
    explicit StreamDescriptor(ComPtr<IMFMediaTypeHandler> handler) : m_handler(std::move(handler)) {}
    HRESULT GetStreamIdentifier(DWORD* pdwStreamIdentifier) override {
        if (!pdwStreamIdentifier) return E_POINTER;
        *pdwStreamIdentifier = 0;
        return S_OK;
    }
    HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** ppMediaTypeHandler) override {
        if (!ppMediaTypeHandler) return E_POINTER;
        *ppMediaTypeHandler = ComPtr<IMFMediaTypeHandler>(m_handler).Detach();
        return S_OK;
    }

private:
    ComPtr<IMFMediaTypeHandler> m_handler;
};

class PresentationDescriptor final : public AttributesObject<IMFPresentationDescriptor> {
public:
    PresentationDescriptor(ComPtr<IMFStreamDescriptor> stream, UINT64 duration) : m_stream(std::move(stream)) {
        // The duration is held only as the MF_PD_DURATION attribute, in the units the caller
        // passes in.
        attributes().Set(MF_PD_DURATION, duration);
    }
    HRESULT GetStreamDescriptorCount(DWORD* pdwDescriptorCount) override {
        if (!pdwDescriptorCount) return E_POINTER;
        *pdwDescriptorCount = 1;
        return S_OK;
    }
    HRESULT GetStreamDescriptorByIndex(DWORD dwIndex, BOOL* pfSelected, IMFStreamDescriptor** ppDescriptor) override {
        if (!pfSelected || !ppDescriptor) return E_POINTER;
        *ppDescriptor = nullptr;
        if (dwIndex != 0) return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *pfSelected = m_selected ? TRUE : FALSE;
        *ppDescriptor = ComPtr<IMFStreamDescriptor>(m_stream).Detach();
        return S_OK;
    }
    HRESULT SelectStream(DWORD dwDescriptorIndex) override { return Select(dwDescriptorIndex, true); }
    HRESULT DeselectStream(DWORD dwDescriptorIndex) override { return Select(dwDescriptorIndex, false); }

private:
    // The selection flag is shared with GetStreamDescriptorByIndex under the same mutex, and a new
    // descriptor starts with its stream selected.
    HRESULT Select(DWORD index, bool selected) {
        if (index != 0) return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        m_selected = selected;
        return S_OK;
    }

    ComPtr<IMFStreamDescriptor> m_stream;
    std::mutex m_mutex;
    bool m_selected = true;
};

// The media source of one parsed WAVE file; it also exposes the file to the session through
// IWaveSamples.
class WaveSource final : public ComObject<IMFMediaSource, IWaveSamples> {
public:
    explicit WaveSource(std::shared_ptr<const WaveFile> wave) : m_wave(std::move(wave)) {}

    HRESULT GetEvent(DWORD dwFlags, IMFMediaEvent** ppEvent) override { return m_events.GetEvent(dwFlags, ppEvent); }
    HRESULT BeginGetEvent(IMFAsyncCallback* pCallback, IUnknown* punkState) override {
        return m_events.BeginGetEvent(pCallback, punkState);
    }
    HRESULT EndGetEvent(IMFAsyncResult* pResult, IMFMediaEvent** ppEvent) override {
        return m_events.EndGetEvent(pResult, ppEvent);
    }
    HRESULT QueueEvent(MediaEventType met, REFGUID guidExtendedType, HRESULT hrStatus,
                       const PROPVARIANT* pvValue) override {
        return m_events.QueueEvent(met, guidExtendedType, hrStatus, pvValue);
    }

    HRESULT GetCharacteristics(DWORD* pdwCharacteristics) override {
        if (!pdwCharacteristics) return E_POINTER;
        if (!Samples()) return MF_E_SHUTDOWN;
        *pdwCharacteristics = MFMEDIASOURCE_CAN_PAUSE;
        return S_OK;
    }

    HRESULT CreatePresentationDescriptor(IMFPresentationDescriptor** ppPresentationDescriptor) override {
        if (!ppPresentationDescriptor) return E_POINTER;
        *ppPresentationDescriptor = nullptr;
        // A local copy of the shared pointer keeps the file alive while the descriptors are built,
        // even if Shutdown runs concurrently.
        const std::shared_ptr<const WaveFile> wave = Samples();
        if (!wave) return MF_E_SHUTDOWN;
        auto* type = new (std::nothrow) AudioMediaType(*wave);
        if (!type) return E_OUTOFMEMORY;
        auto handler = ComPtr<IMFMediaTypeHandler>::Adopt(new (std::nothrow) TypeHandler(ComPtr<IMFMediaType>::Adopt(type)));
        if (!handler) return E_OUTOFMEMORY;
        auto stream = ComPtr<IMFStreamDescriptor>::Adopt(new (std::nothrow) StreamDescriptor(std::move(handler)));
        if (!stream) return E_OUTOFMEMORY;
        // The duration is in 100-nanosecond units; for example, 88200 frames at 44100 Hz give
        // 20,000,000. A file parsed by ParseWaveFile has a rate of at least 1000, so the divisor
        // is never zero.
        const UINT64 duration = wave->frames() * 10'000'000ull / wave->sample_rate;
        *ppPresentationDescriptor = new (std::nothrow) PresentationDescriptor(std::move(stream), duration);
        return *ppPresentationDescriptor ? S_OK : E_OUTOFMEMORY;
    }

    // Starting, stopping and pausing are the session's business: the source
    // only answers whether it is still there.
    HRESULT Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override { return Alive(); }
    HRESULT Stop() override { return Alive(); }
    HRESULT Pause() override { return Alive(); }

    // The file is dropped under the lock first, so concurrent Samples calls see null; the event
    // queue is then shut down outside that lock.
    HRESULT Shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_wave.reset();
        }
        m_events.Shutdown();
        return S_OK;
    }

    // Returns a shared copy, so a holder keeps the data readable even after Shutdown has cleared
    // m_wave.
    std::shared_ptr<const WaveFile> Samples() override {
        std::lock_guard lock(m_mutex);
        return m_wave;
    }

private:
    HRESULT Alive() { return Samples() ? S_OK : MF_E_SHUTDOWN; }
    // Answers requests for IMFMediaEventGenerator with this object's event-generator base; any
    // other interface not handled elsewhere gives null.
    void* QueryInterfaceMore(REFIID riid) override {
        if (riid == IMFMediaEventGenerator::kIID) return static_cast<IMFMediaEventGenerator*>(this);
        return nullptr;
    }

    std::mutex m_mutex;
    std::shared_ptr<const WaveFile> m_wave;
    EventQueue m_events;
};

}  // namespace

// The source takes its share of the file, and *source receives the new object's reference.
HRESULT MakeWaveSource(std::shared_ptr<const WaveFile> wave, IMFMediaSource** source) {
    *source = new (std::nothrow) WaveSource(std::move(wave));
    return *source ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::mf
