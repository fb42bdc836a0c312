// MFStartup, MFShutdown and the worker thread they run.
#include "platform/mf/work_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/com/com_runtime.h"
#include "platform/mf/mfapi.h"

namespace platform::mf {
namespace {

// Counts balanced starts and stops: the first Start launches a worker thread and the last Stop
// ends it. Each worker remembers its generation; once m_generation moves past it, the worker exits
// the next time it wakes instead of taking more work.
class Pipeline {
public:
    HRESULT Start() {
        std::lock_guard lock(m_mutex);
        // Only the first of nested starts creates a worker; two MFStartup calls followed by one
        // MFShutdown leave it running.
        if (m_starts++ == 0) {
            if (m_worker.joinable()) m_worker.detach();  // a worker that shut the pipeline down itself
            const unsigned generation = ++m_generation;
            m_worker = std::thread([this, generation] { Run(generation); });
        }
        return S_OK;
    }

    HRESULT Stop() {
        std::thread worker;
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_mutex);
            if (m_starts == 0) return MF_E_SHUTDOWN;
            // A Stop that does not balance the last Start only decrements the count.
            if (--m_starts != 0) return S_OK;
            ++m_generation;  // the worker's generation ends
            // Pending work is taken out under the lock and destroyed only after the lock is
            // released.
            dropped.swap(m_work);
            worker = std::move(m_worker);
        }
        m_changed.notify_all();
        // Dropped work may hold the last references of objects.
        dropped.clear();
        // A Stop made from the worker itself, for example inside a work item, cannot join its own
        // thread, so it detaches it; the worker then sees the new generation and exits.
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else if (worker.joinable()) worker.join();
        return S_OK;
    }

    bool Post(std::function<void()> work) {
        {
            std::lock_guard lock(m_mutex);
            if (m_starts == 0) return false;
            m_work.push_back(std::move(work));
        }
        m_changed.notify_all();
        return true;
    }

    bool Running() {
        std::lock_guard lock(m_mutex);
        return m_starts > 0;
    }

private:
    void Run(unsigned generation) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::unique_lock lock(m_mutex);
        while (true) {
            // The generation is tested before the queue, so work still pending when Stop runs is
            // never started.
            m_changed.wait(lock, [&] { return m_generation != generation || !m_work.empty(); });
            if (m_generation != generation) break;
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            // Work runs without the lock, so it may post more work or call Stop.
            lock.unlock();
            work();
            work = nullptr;  // released outside the lock
            lock.lock();
        }
        lock.unlock();
        CoUninitialize();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    unsigned m_starts = 0;
    unsigned m_generation = 0;  // which worker may run
    std::thread m_worker;
};

Pipeline& ThePipeline() {
    static Pipeline* pipeline = new Pipeline;  // a detached worker may outlive static destruction
    return *pipeline;
}

}  // namespace

bool PostWork(std::function<void()> work) {
    // Post receives a copy of the work; on failure, the copy held here is released with no lock
    // held.
    if (!ThePipeline().Post(work)) {
        work = nullptr;
        return false;
    }
    return true;
}

bool PipelineRunning() { return ThePipeline().Running(); }

}  // namespace platform::mf

HRESULT MFStartup(ULONG Version, DWORD dwFlags) {
    if (Version != MF_VERSION) return MF_E_BAD_STARTUP_VERSION;
    if (dwFlags != MFSTARTUP_FULL && dwFlags != MFSTARTUP_LITE) return E_INVALIDARG;
    // Version and flags are checked before counting, so a refused call needs no balancing
    // MFShutdown.
    return platform::mf::ThePipeline().Start();
}

HRESULT MFShutdown() { return platform::mf::ThePipeline().Stop(); }
