#include "platform/sync/thread_registry.h"

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/sync/wait_lock.h"
#include "platform/windows/winuser.h"

namespace platform::sync {
namespace {

std::atomic<DWORD> g_next_thread_id{1};

// Guarded by the wait lock; lives for the process.
std::unordered_set<DWORD>& LiveThreads() {
    static auto* threads = new std::unordered_set<DWORD>;
    return *threads;
}

// The part of a thread's life that needs a destructor, so that the end of a
// thread not started by CreateThread is noticed as well.
class ThreadLife {
public:
    ~ThreadLife();
    void Begin(DWORD thread_id);
    bool AddExitAction(std::function<void()> action);
    void End();

private:
    DWORD thread_id_ = 0;
    bool ended_ = false;
    std::vector<std::function<void()>> exit_actions_;
};

// Plain values stay readable while the thread's other thread_local objects
// are destroyed; t_life itself must not be touched once t_life_gone is set.
thread_local DWORD t_thread_id = 0;
thread_local bool t_life_gone = false;
thread_local ThreadLife t_life;

ThreadLife::~ThreadLife() {
    End();
    t_life_gone = true;
}

void ThreadLife::Begin(DWORD thread_id) {
    thread_id_ = thread_id;
    std::lock_guard<std::mutex> lock(WaitMutex());
    LiveThreads().insert(thread_id);
}

bool ThreadLife::AddExitAction(std::function<void()> action) {
    if (ended_) return false;
    exit_actions_.push_back(std::move(action));
    return true;
}

void ThreadLife::End() {
    if (ended_) return;
    // Actions may register more actions while they run; those run too.
    while (!exit_actions_.empty()) {
        std::function<void()> action = std::move(exit_actions_.back());
        exit_actions_.pop_back();
        action();
    }
    ended_ = true;
    if (thread_id_ == 0) return;
    std::lock_guard<std::mutex> lock(WaitMutex());
    LiveThreads().erase(thread_id_);
    NotifyWaitersLocked();
}

}  // namespace

DWORD ReserveThreadId() { return g_next_thread_id.fetch_add(1, std::memory_order_relaxed); }

void AdoptThreadId(DWORD thread_id) {
    t_thread_id = thread_id;
    if (!t_life_gone) t_life.Begin(thread_id);
}

bool IsThreadAliveLocked(DWORD thread_id) { return LiveThreads().count(thread_id) != 0; }

bool AtThreadExit(std::function<void()> action) {
    if (t_life_gone) return false;
    GetCurrentThreadId();
    return t_life.AddExitAction(std::move(action));
}

void EndCurrentThread() {
    if (!t_life_gone) t_life.End();
}

}  // namespace platform::sync

DWORD GetCurrentThreadId() {
    if (platform::sync::t_thread_id == 0) platform::sync::AdoptThreadId(platform::sync::ReserveThreadId());
    return platform::sync::t_thread_id;
}
