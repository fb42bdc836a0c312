/*
 * Keeps each thread's apartment kind and nesting count in thread-local state. A single-threaded
 * apartment also gets a hidden message-only window and a work queue, registered by thread id in a
 * global map. Another thread posts by pushing onto that queue and sending kRunPosted to the
 * window; when the owning thread dispatches the message, the window procedure drains the queue on
 * that thread. The last leave unregisters the queue, destroys the window and discards pending
 * work.
 */
#include "platform/com/apartment.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/windows/winuser.h"

namespace platform::com {
namespace {

constexpr WCHAR kWindowClass[] = u"OleMainThreadWndClass";
// A private message number in the WM_USER range; its wparam and lparam carry nothing.
constexpr UINT kRunPosted = WM_USER + 0x1E;

// Work posted to one single-threaded apartment. Kept outside the window's
// message queue so that work left over when the apartment ends is destroyed,
// not lost inside a dropped message.
struct PostedWork {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    HWND window = nullptr;
};

std::mutex g_mutex;
// Holds only single-threaded apartments, so a failed lookup means the thread has no queue and
// posting is refused.
std::map<DWORD, std::shared_ptr<PostedWork>> g_single_threaded;  // by thread id

struct ThreadApartment {
    Apartment kind = Apartment::kNone;
    // 0 means the thread is in no apartment; each successful enter adds one, and each leave takes
    // one away.
    int entries = 0;
    std::shared_ptr<PostedWork> posted;
};
thread_local ThreadApartment t_apartment;

std::shared_ptr<PostedWork> FindPosted(DWORD thread_id) {
    std::lock_guard lock(g_mutex);
    auto found = g_single_threaded.find(thread_id);
    return found == g_single_threaded.end() ? nullptr : found->second;
}

// Runs what was posted, one item at a time, so work that posts more or that
// pumps messages itself finds the queue in a sound state.
void RunPosted(PostedWork& posted) {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(posted.mutex);
            if (posted.queue.empty()) return;
            work = std::move(posted.queue.front());
            posted.queue.pop_front();
        }
        work();
    }
}

LRESULT ApartmentWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunPosted) {
        // Looks the queue up by the current thread id. A message that arrives after the apartment
        // ended finds nothing and does nothing.
        if (auto posted = FindPosted(GetCurrentThreadId())) RunPosted(*posted);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterWindowClass() {
    static std::once_flag once;
    // The window class is registered once per process, however many threads start apartments.
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ApartmentWindowProc;
        wc.lpszClassName = kWindowClass;
        RegisterClassW(&wc);
    });
}

HRESULT StartSingleThreaded() {
    RegisterWindowClass();
    auto posted = std::make_shared<PostedWork>();
    // HWND_MESSAGE makes this a message-only window: it is never shown and serves only to receive
    // kRunPosted.
    posted->window = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!posted->window) return E_OUTOFMEMORY;
    t_apartment.posted = posted;
    std::lock_guard lock(g_mutex);
    // The queue is published last, so other threads can post to it only once its window exists.
    g_single_threaded[GetCurrentThreadId()] = std::move(posted);
    return S_OK;
}

void EndSingleThreaded() {
    {
        std::lock_guard lock(g_mutex);
        // Removing the map entry first stops new posts from finding this queue.
        g_single_threaded.erase(GetCurrentThreadId());
    }
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(t_apartment.posted->mutex);
        // Pending work is swapped out under the lock and destroyed when dropped leaves scope,
        // outside the lock.
        dropped.swap(t_apartment.posted->queue);
    }
    DestroyWindow(t_apartment.posted->window);
    t_apartment.posted.reset();
}

}  // namespace

HRESULT EnterApartment(Apartment kind) {
    if (t_apartment.entries > 0) {
        // Re-entering with another kind fails and leaves the count unchanged; re-entering with the
        // same kind returns S_FALSE and counts one more entry.
        if (t_apartment.kind != kind) return RPC_E_CHANGED_MODE;
        ++t_apartment.entries;
        return S_FALSE;
    }
    // A failed start leaves entries at 0, so the thread stays outside any apartment.
    if (kind == Apartment::kSingleThreaded)
        if (HRESULT hr = StartSingleThreaded(); FAILED(hr)) return hr;
    t_apartment.kind = kind;
    t_apartment.entries = 1;
    return S_OK;
}

void LeaveApartment() {
    // A leave without a matching enter is ignored.
    if (t_apartment.entries == 0) return;
    if (--t_apartment.entries > 0) return;
    if (t_apartment.kind == Apartment::kSingleThreaded) EndSingleThreaded();
    t_apartment.kind = Apartment::kNone;
}

Apartment ApartmentOfThisThread() { return t_apartment.kind; }

bool PostToThreadApartment(DWORD thread_id, std::function<void()> work) {
    std::shared_ptr<PostedWork> posted = FindPosted(thread_id);
    if (!posted) return false;
    {
        std::lock_guard lock(posted->mutex);
        posted->queue.push_back(std::move(work));
    }
    // Returns false if the thread has no single-threaded apartment or the message cannot be
    // posted.
    return PostMessageW(posted->window, kRunPosted, 0, 0) != FALSE;
}

}  // namespace platform::com
