// The media session: resolves a topology (one audio branch: a WAVE source
// stream to the audio renderer), plays it and reports each step as an
// event. Operations run on the pipeline's worker thread, in order.
#include <new>

#include "platform/com/com_object.h"
#include "platform/mf/audio_renderer.h"
#include "platform/mf/event_queue.h"
#include "platform/mf/wave_source.h"
#include "platform/mf/work_queue.h"

namespace platform::mf {
namespace {

// kOpen accepts operations. Close moves to kClosing until the worker's DoClose sets kClosed.
// Shutdown moves to kShutdown from any earlier state.
enum class SessionState { kOpen, kClosing, kClosed, kShutdown };

// The renderer of a topology's audio branch, opened for its source.
HRESULT ResolveBranch(IMFTopologyNode& source_node, std::unique_ptr<AudioRenderer>* renderer) {
    ComPtr<IWaveSamples> source;
    // The source node must carry an IWaveSamples object. Whatever GetUnknown failed with, the
    // caller sees MF_E_TOPO_UNSUPPORTED.
    HRESULT hr = source_node.GetUnknown(MF_TOPONODE_SOURCE, IWaveSamples::kIID, source.PutVoid());
    if (FAILED(hr)) return MF_E_TOPO_UNSUPPORTED;
    std::shared_ptr<const WaveFile> wave = source->Samples();
    if (!wave) return MF_E_SHUTDOWN;
    ComPtr<IMFTopologyNode> output;
    DWORD input = 0;
    // Only the source node's first output is followed, and its object must be an activation object
    // for the renderer target.
    if (FAILED(source_node.GetOutput(0, output.Put(), &input))) return MF_E_TOPO_UNSUPPORTED;
    ComPtr<IUnknown> object;
    if (FAILED(output->GetObject(object.Put()))) return MF_E_TOPO_UNSUPPORTED;
    ComPtr<IMFActivate> activate = object.As<IMFActivate>();
    if (!activate) return MF_E_TOPO_UNSUPPORTED;
    ComPtr<IAudioRendererTarget> target;
    if (FAILED(hr = activate->ActivateObject(IAudioRendererTarget::kIID, target.PutVoid()))) return hr;
    // The renderer is opened during resolution, so an endpoint failure arrives as the status of
    // MESessionTopologySet.
    return AudioRenderer::Open(target->EndpointId(), std::move(wave), renderer);
}

HRESULT ResolveTopology(IMFTopology& topology, std::unique_ptr<AudioRenderer>* renderer) {
    WORD count = 0;
    HRESULT hr = topology.GetNodeCount(&count);
    if (FAILED(hr)) return hr;
    for (WORD i = 0; i < count; ++i) {
        ComPtr<IMFTopologyNode> node;
        MF_TOPOLOGY_TYPE type = MF_TOPOLOGY_OUTPUT_NODE;
        if (FAILED(hr = topology.GetNode(i, node.Put())) || FAILED(hr = node->GetNodeType(&type))) return hr;
        if (type != MF_TOPOLOGY_SOURCESTREAM_NODE) continue;
        // One audio branch is all a WAVE file has; a second is not played.
        if (*renderer) return MF_E_TOPO_UNSUPPORTED;
        if (FAILED(hr = ResolveBranch(*node.Get(), renderer))) return hr;
    }
    return *renderer ? S_OK : MF_E_TOPO_UNSUPPORTED;
}

// Each operation is queued through Post to the worker and runs under m_work_mutex, only while the
// state is still kOpen. Its outcome comes back as an event; the returned HRESULT only says whether
// it was queued.
class MediaSession final : public ComObject<IMFMediaSession> {
public:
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

    HRESULT SetTopology(DWORD, IMFTopology* pTopology) override {
        if (!pTopology) return E_INVALIDARG;
        return Post([topology = ComPtr<IMFTopology>::Share(pTopology)](MediaSession& self) {
            self.DoSetTopology(topology);
        });
    }

    HRESULT ClearTopologies() override {
        return Post([](MediaSession& self) {
            self.m_renderer.reset();
            self.m_events.QueueEvent(MESessionTopologiesCleared, GUID_NULL, S_OK, nullptr);
        });
    }

    HRESULT Start(const GUID* pguidTimeFormat, const PROPVARIANT* pvarStartPosition) override {
        if (!pvarStartPosition) return E_POINTER;
        if (pguidTimeFormat && *pguidTimeFormat != GUID_NULL) return E_INVALIDARG;
        // Only an empty position (resume where the renderer is) or a VT_I8 is accepted. A VT_I8 is
        // a seek even at 0, and it reaches the renderer's Seek unchanged, as a frame.
        if (pvarStartPosition->vt != VT_EMPTY && pvarStartPosition->vt != VT_I8) return E_INVALIDARG;
        const bool seek = pvarStartPosition->vt == VT_I8;
        const LONGLONG position = seek ? pvarStartPosition->hVal : 0;
        if (position < 0) return E_INVALIDARG;
        return Post([seek, position](MediaSession& self) { self.DoStart(seek, position); });
    }

    HRESULT Pause() override {
        return Post([](MediaSession& self) {
            HRESULT status = MF_E_INVALIDREQUEST;
            // Pausing while nothing plays still queues MESessionPaused, with MF_E_INVALIDREQUEST.
            if (self.m_renderer && self.m_playing) {
                self.m_renderer->Pause();
                self.m_playing = false;
                status = S_OK;
            }
            self.m_events.QueueEvent(MESessionPaused, GUID_NULL, status, nullptr);
        });
    }

    HRESULT Stop() override {
        return Post([](MediaSession& self) {
            // Without a topology, Stop still queues MESessionStopped, with MF_E_INVALIDREQUEST.
            if (self.m_renderer) self.m_renderer->Stop();
            self.m_playing = false;
            self.m_events.QueueEvent(MESessionStopped, GUID_NULL, self.m_renderer ? S_OK : MF_E_INVALIDREQUEST,
                                     nullptr);
        });
    }

    // Moving to kClosing at once makes later Post calls fail, and Post's closure skips operations
    // that were already queued.
    HRESULT Close() override {
        {
            std::lock_guard lock(m_state_mutex);
            if (m_state == SessionState::kShutdown) return MF_E_SHUTDOWN;
            if (m_state != SessionState::kOpen) return MF_E_INVALIDREQUEST;
            m_state = SessionState::kClosing;
        }
        auto self = ComPtr<MediaSession>::Share(this);
        // DoClose is posted directly, because Post's closure would drop it once the state is
        // kClosing.
        if (!PostWork([self] { self->DoClose(); })) return MF_E_SHUTDOWN;
        return S_OK;
    }

    // Runs on the caller's thread. Taking m_work_mutex waits for an operation in progress, so the
    // renderer is not torn down under it; work that runs later sees kShutdown.
    HRESULT Shutdown() override {
        {
            std::lock_guard lock(m_state_mutex);
            if (m_state == SessionState::kShutdown) return MF_E_SHUTDOWN;
            m_state = SessionState::kShutdown;
        }
        std::lock_guard work(m_work_mutex);
        m_renderer.reset();
        m_playing = false;
        m_events.Shutdown();
        return S_OK;
    }

private:
    ~MediaSession() override { Shutdown(); }

    void* QueryInterfaceMore(REFIID riid) override {
        if (riid == IMFMediaEventGenerator::kIID) return static_cast<IMFMediaEventGenerator*>(this);
        return nullptr;
    }

    // Runs an operation on the worker thread, unless the session is closed
    // or shut down by then.
    template <typename Operation>
    HRESULT Post(Operation operation) {
        {
            std::lock_guard lock(m_state_mutex);
            if (m_state == SessionState::kShutdown) return MF_E_SHUTDOWN;
            if (m_state != SessionState::kOpen) return MF_E_INVALIDREQUEST;
        }
        auto self = ComPtr<MediaSession>::Share(this);
        // The closure holds a reference, so the session outlives its queued work. The state is
        // checked again on the worker because Close or Shutdown may come between posting and
        // running.
        const bool posted = PostWork([self, operation = std::move(operation)]() mutable {
            std::lock_guard work(self->m_work_mutex);
            if (self->CurrentState() != SessionState::kOpen) return;
            operation(*self.Get());
        });
        return posted ? S_OK : MF_E_SHUTDOWN;
    }

    SessionState CurrentState() {
        std::lock_guard lock(m_state_mutex);
        return m_state;
    }

    // The earlier renderer is dropped first, so a failed SetTopology leaves the session with none.
    void DoSetTopology(const ComPtr<IMFTopology>& topology) {
        m_renderer.reset();
        m_playing = false;
        std::unique_ptr<AudioRenderer> renderer;
        const HRESULT hr = ResolveTopology(*topology.Get(), &renderer);
        PROPVARIANT value{};
        value.vt = VT_UNKNOWN;
        value.punkVal = topology.Get();
        m_events.QueueEvent(MESessionTopologySet, GUID_NULL, hr, &value);
        if (FAILED(hr)) return;
        m_renderer = std::move(renderer);
        ComPtr<IMFMediaEvent> status;
        // MESessionTopologyStatus READY follows MESessionTopologySet only after a successful
        // resolve; it is skipped if the event cannot be made.
        if (SUCCEEDED(MFCreateMediaEvent(MESessionTopologyStatus, GUID_NULL, S_OK, nullptr, status.Put()))) {
            status->SetUINT32(MF_EVENT_TOPOLOGY_STATUS, MF_TOPOSTATUS_READY);
            m_events.QueueEventObject(std::move(status));
        }
    }

    void DoStart(bool seek, LONGLONG position) {
        if (!m_renderer) {
            m_events.QueueEvent(MESessionStarted, GUID_NULL, MF_E_INVALIDREQUEST, nullptr);
            return;
        }
        // Starting again while playing pauses first, which keeps the position unless a seek
        // follows.
        if (m_playing) m_renderer->Pause();
        if (seek) m_renderer->Seek(static_cast<ULONGLONG>(position));
        // The handlers capture only the event queue and run on the renderer's thread. ended()
        // queues MEEndOfPresentation then MESessionEnded, and an endpoint failure queues MEError.
        EventQueue* events = &m_events;
        const HRESULT hr = m_renderer->Start(
            [events] {
                events->QueueEvent(MEEndOfPresentation, GUID_NULL, S_OK, nullptr);
                events->QueueEvent(MESessionEnded, GUID_NULL, S_OK, nullptr);
            },
            [events](HRESULT failure) { events->QueueEvent(MEError, GUID_NULL, failure, nullptr); });
        // m_playing follows only Start's success; MESessionStarted carries Start's result either
        // way.
        m_playing = SUCCEEDED(hr);
        m_events.QueueEvent(MESessionStarted, GUID_NULL, hr, nullptr);
    }

    void DoClose() {
        {
            std::lock_guard work(m_work_mutex);
            // Shutdown may run between Close and this work item; then no MESessionClosed is
            // queued.
            if (CurrentState() == SessionState::kShutdown) return;
            m_renderer.reset();
            m_playing = false;
            // m_state_mutex is taken inside m_work_mutex here, as in Post's closure through
            // CurrentState, so both keep one lock order.
            std::lock_guard lock(m_state_mutex);
            m_state = SessionState::kClosed;
        }
        m_events.QueueEvent(MESessionClosed, GUID_NULL, S_OK, nullptr);
    }

    std::mutex m_state_mutex;
    SessionState m_state = SessionState::kOpen;
    std::mutex m_work_mutex;  // one operation at a time, and Shutdown after it
    std::unique_ptr<AudioRenderer> m_renderer;
    // Set by a successful Start and cleared by Pause, Stop, a new topology, Close or Shutdown; the
    // end of playback leaves it set.
    bool m_playing = false;
    EventQueue m_events;
};

}  // namespace
}  // namespace platform::mf

HRESULT MFCreateMediaSession(IMFAttributes*, IMFMediaSession** ppMediaSession) {
    if (!ppMediaSession) return E_POINTER;
    *ppMediaSession = nullptr;
    // A session needs the pipeline's worker running, since every operation is posted to it.
    if (!platform::mf::PipelineRunning()) return MF_E_PLATFORM_NOT_INITIALIZED;
    *ppMediaSession = new (std::nothrow) platform::mf::MediaSession;
    return *ppMediaSession ? S_OK : E_OUTOFMEMORY;
}
