// The filter graph, a built-in class: filters, their connections, running
// the connected renderers through the endpoint services and the queue of
// the graph's events.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph_filters.h"
#include "platform/mf/audio_renderer.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace platform::dshow {
namespace {

// One queued event as GetEvent hands it out. EC_COMPLETE carries no parameters, and EC_ERRORABORT
// carries the renderer's failure HRESULT in param1.
struct GraphEvent {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
};

// The graph's events. Renderer threads queue into it; it outlives the graph
// for as long as one of them still holds it.
class GraphEvents {
public:
    // The settings apply to events queued from now on. A null window turns posting off.
    void SetNotify(HWND window, LONG message, LONG_PTR instance) {
        std::lock_guard lock(m_mutex);
        m_window = window;
        m_message = message;
        m_instance = instance;
    }

    // A new run: what earlier runs still report is dropped.
    unsigned NewRun(size_t renderers) {
        std::lock_guard lock(m_mutex);
        m_left = renderers;
        return ++m_run;
    }
    // Bumping the run without a new count makes every report still in flight stale.
    void EndRuns() {
        std::lock_guard lock(m_mutex);
        ++m_run;
    }

    void RendererEnded(unsigned run) {
        std::unique_lock lock(m_mutex);
        // Stale runs are ignored, and an m_left of 0 keeps the count from going below zero. Only
        // the last renderer queues EC_COMPLETE: with two renderers, the first end takes m_left
        // from 2 to 1 and queues nothing, and the second takes it to 0 and queues the event.
        if (run != m_run || m_left == 0 || --m_left > 0) return;
        QueueLocked({EC_COMPLETE, 0, 0}, lock);
    }
    void RendererFailed(unsigned run, HRESULT hr) {
        std::unique_lock lock(m_mutex);
        if (run != m_run) return;
        ++m_run;  // the rest of this run is not reported
        // Only the first failure of a run is queued, with the renderer's HRESULT. Ends reported
        // later by the other renderers are dropped too.
        QueueLocked({EC_ERRORABORT, hr, 0}, lock);
    }

    HRESULT Take(GraphEvent* event, LONG timeout_ms) {
        std::unique_lock lock(m_mutex);
        auto ready = [this] { return !m_events.empty(); };
        // A negative timeout, INFINITE among them, waits without limit, and 0 only checks the
        // queue. Otherwise the call gives E_ABORT when nothing arrives in time. Events come out in
        // the order they were queued.
        if (timeout_ms < 0 || static_cast<DWORD>(timeout_ms) == INFINITE) m_arrived.wait(lock, ready);
        else if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) return E_ABORT;
        *event = m_events.front();
        m_events.pop_front();
        return S_OK;
    }

private:
    void QueueLocked(GraphEvent event, std::unique_lock<std::mutex>& lock) {
        m_events.push_back(event);
        const HWND window = m_window;
        const LONG message = m_message;
        const LONG_PTR instance = m_instance;
        // The notify settings are copied before unlocking, so the wakeup and the posted message go
        // out without the mutex held. Each queued event posts one message, with 0 as wParam and
        // the instance data as lParam.
        lock.unlock();
        m_arrived.notify_all();
        if (window) PostMessageW(window, static_cast<UINT>(message), 0, instance);
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<GraphEvent> m_events;
    HWND m_window = nullptr;
    LONG m_message = 0;
    LONG_PTR m_instance = 0;
    // The number of the current run; a report carrying any other number is dropped.
    unsigned m_run = 0;
    // The renderers of the current run that have not yet ended.
    size_t m_left = 0;
};

// Gives null for a null filter or for one without IGraphFilter.
ComPtr<IGraphFilter> GraphFilterOf(IBaseFilter* filter) {
    ComPtr<IGraphFilter> graph_filter;
    if (filter) filter->QueryInterface(IGraphFilter::kIID, graph_filter.PutVoid());
    return graph_filter;
}

// Keeps its filters and its source-to-renderer connections under m_mutex. Run opens one audio
// renderer per connection and starts them as one run, whose end and failure reports go to
// m_events. GetEvent waits on m_events alone, so a blocked event wait never holds the graph's
// lock.
class FilterGraph final : public ComObject<IGraphBuilder, IMediaControl, IMediaEventEx> {
public:
    HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR) override {
        if (!pFilter) return E_POINTER;
        std::lock_guard lock(m_mutex);
        // Adding the same filter twice succeeds but keeps a single entry; the name is not used.
        if (!Contains(pFilter)) m_filters.push_back(ComPtr<IBaseFilter>::Share(pFilter));
        return S_OK;
    }

    HRESULT RemoveFilter(IBaseFilter* pFilter) override {
        ComPtr<IBaseFilter> removed;  // released outside the lock
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_filters.begin(), m_filters.end(), [&](const auto& f) { return f.Get() == pFilter; });
        if (found == m_filters.end()) return E_INVALIDARG;
        // Connections naming the filter are removed first, so m_connections never keeps a pointer
        // to a filter the graph has let go.
        std::erase_if(m_connections, [&](const auto& c) { return c.first == pFilter || c.second == pFilter; });
        removed = std::move(*found);
        m_filters.erase(found);
        return S_OK;
    }

    HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override {
        if (!ppinOut || !ppinIn) return E_POINTER;
        ComPtr<IGraphPin> out;
        ComPtr<IGraphPin> in;
        ppinOut->QueryInterface(IGraphPin::kIID, out.PutVoid());
        ppinIn->QueryInterface(IGraphPin::kIID, in.PutVoid());
        // Only pins that offer IGraphPin can be joined, and only an output to an input.
        if (!out || !in || out->Direction() != PINDIR_OUTPUT || in->Direction() != PINDIR_INPUT)
            return VFW_E_CANNOT_CONNECT;
        std::lock_guard lock(m_mutex);
        if (!Contains(out->Filter()) || !Contains(in->Filter())) return VFW_E_NOT_IN_GRAPH;
        // Each source and each renderer takes part in at most one connection. For example, a
        // second renderer on the same source gives VFW_E_ALREADY_CONNECTED.
        for (const auto& [source, renderer] : m_connections)
            if (source == out->Filter() || renderer == in->Filter()) return VFW_E_ALREADY_CONNECTED;
        m_connections.emplace_back(out->Filter(), in->Filter());
        return S_OK;
    }

    HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) override {
        if (!lpcwstrFileName || !ppFilter) return E_POINTER;
        *ppFilter = nullptr;
        auto wave = std::make_shared<mf::WaveFile>();
        HRESULT hr = mf::ReadWaveFile(lpcwstrFileName, wave.get());
        // Failures with a Win32 facility code, such as a missing file, pass through. Any other
        // read failure is reported as a bad file format.
        if (FAILED(hr)) return IsFileError(hr) ? hr : VFW_E_INVALID_FILE_FORMAT;
        ComPtr<IBaseFilter> filter;
        if (FAILED(hr = MakeWaveSourceFilter(std::move(wave), filter.Put()))) return hr;
        // AddFilter takes the graph's own reference, and the creation reference then passes to the
        // caller through *ppFilter. If AddFilter fails, the ComPtr releases the filter.
        if (FAILED(hr = AddFilter(filter.Get(), lpcwstrFilterName))) return hr;
        *ppFilter = filter.Detach();
        return S_OK;
    }

    HRESULT Run() override {
        std::lock_guard lock(m_mutex);
        // Running again does nothing. From Paused, the existing renderers are restarted without
        // being reopened.
        if (m_state == State_Running) return S_OK;
        if (m_state == State_Paused) return Start();
        if (m_connections.empty()) return VFW_E_NOT_CONNECTED;
        std::vector<std::unique_ptr<mf::AudioRenderer>> renderers;
        for (const auto& [source, renderer] : m_connections) {
            std::unique_ptr<mf::AudioRenderer> opened;
            // Every connection's renderer is opened before any of them starts. If one fails, those
            // already opened are destroyed with the local vector, and m_renderers and the state
            // stay as they were.
            const HRESULT hr = mf::AudioRenderer::Open(GraphFilterOf(renderer)->EndpointId(),
                                                       GraphFilterOf(source)->Wave(), &opened);
            if (FAILED(hr)) return hr;
            renderers.push_back(std::move(opened));
        }
        m_renderers = std::move(renderers);
        return Start();
    }

    // Pausing a stopped graph succeeds and leaves it stopped.
    HRESULT Pause() override {
        std::lock_guard lock(m_mutex);
        for (const auto& renderer : m_renderers) renderer->Pause();
        if (m_state == State_Running) m_state = State_Paused;
        return S_OK;
    }

    HRESULT Stop() override {
        std::vector<std::unique_ptr<mf::AudioRenderer>> stopped;
        {
            std::lock_guard lock(m_mutex);
            // Ending the run first makes anything the renderers report while they are torn down
            // stale, so none of it is queued. Filters and connections stay, so a later Run reopens
            // the renderers.
            m_events->EndRuns();
            stopped.swap(m_renderers);
            m_state = State_Stopped;
        }
        stopped.clear();  // joins the renderers' threads, outside the lock
        return S_OK;
    }

    // The timeout is ignored and the state is answered at once.
    HRESULT GetState(LONG, OAFilterState* pfs) override {
        if (!pfs) return E_POINTER;
        std::lock_guard lock(m_mutex);
        *pfs = m_state;
        return S_OK;
    }

    HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override {
        if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
        GraphEvent event{};
        const HRESULT hr = m_events->Take(&event, msTimeout);
        if (FAILED(hr)) return hr;
        *lEventCode = event.code;
        *lParam1 = event.param1;
        *lParam2 = event.param2;
        return S_OK;
    }

    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }  // no event carries memory

    // A null hwnd turns notification off; a non-null one must name an existing window.
    HRESULT SetNotifyWindow(LONG_PTR hwnd, LONG lMsg, LONG_PTR lInstanceData) override {
        const HWND window = reinterpret_cast<HWND>(hwnd);
        if (window && !IsWindow(window)) return E_INVALIDARG;
        m_events->SetNotify(window, lMsg, lInstanceData);
        return S_OK;
    }

private:
    // Stopping here destroys the renderers before the graph's members go.
    ~FilterGraph() override { Stop(); }

    bool Contains(IBaseFilter* filter) const {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const auto& f) { return f.Get() == filter; });
    }

    // With the lock held: starts (or resumes) every renderer of the run.
    HRESULT Start() {
        // The run is opened before any renderer starts, so even one that ends at once counts
        // against it. A resume from Paused also resets the count to every renderer.
        const unsigned run = m_events->NewRun(m_renderers.size());
        // The callbacks capture the shared queue and this run's number, not the graph.
        std::shared_ptr<GraphEvents> events = m_events;
        for (const auto& renderer : m_renderers) {
            const HRESULT hr = renderer->Start([events, run] { events->RendererEnded(run); },
                                               [events, run](HRESULT failure) { events->RendererFailed(run, failure); });
            // A failed start undoes the whole run. Its reports become stale, every renderer is
            // stopped and dropped, and the graph is Stopped, so the next Run reopens everything.
            if (FAILED(hr)) {
                m_events->EndRuns();
                for (const auto& started : m_renderers) started->Stop();
                m_renderers.clear();
                m_state = State_Stopped;
                return hr;
            }
        }
        m_state = State_Running;
        return S_OK;
    }

    // True for failing HRESULTs of the Win32 facility, for example
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), which is 0x80070002.
    static bool IsFileError(HRESULT hr) { return (static_cast<DWORD>(hr) & 0xFFFF0000u) == 0x80070000u; }

    std::mutex m_mutex;
    std::vector<ComPtr<IBaseFilter>> m_filters;
    std::vector<std::pair<IBaseFilter*, IBaseFilter*>> m_connections;  // source, renderer; both in m_filters
    // Holds one renderer per connection while running or paused, and is empty when stopped.
    std::vector<std::unique_ptr<mf::AudioRenderer>> m_renderers;
    OAFilterState m_state = State_Stopped;
    // Shared with the renderers' callbacks. The pointer itself never changes.
    const std::shared_ptr<GraphEvents> m_events = std::make_shared<GraphEvents>();
};

// The Release after QueryInterface leaves the caller's reference as the only one, so a refused
// riid frees the graph.
HRESULT CreateFilterGraph(REFIID riid, void** ppv) {
    auto* graph = new (std::nothrow) FilterGraph;
    if (!graph) return E_OUTOFMEMORY;
    const HRESULT hr = graph->QueryInterface(riid, ppv);
    graph->Release();
    return hr;
}

// Runs at static initialization and registers CreateFilterGraph for CLSID_FilterGraph.
[[maybe_unused]] const bool g_registered = [] {
    RegisterBuiltInClass(CLSID_FilterGraph, CreateFilterGraph);
    return true;
}();

}  // namespace
}  // namespace platform::dshow
