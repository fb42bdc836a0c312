/*
 * Keeps every window of the process in one map from handle value to a shared Window record,
 * guarded by WindowMutex(). AddWindow hands out handles from a counter that only grows, and it
 * links each child into its parent. Lookups, WithWindowLocked and the enumerations all read the
 * map under that mutex; the enumerations return copies, so callers can act on them without the
 * lock. RetireWindow marks a window gone and clears its queue under the wait lock, then unlinks
 * and erases it under WindowMutex, and last releases its class.
 */
#include "platform/windows/window_table.h"

#include <algorithm>
#include <unordered_map>

#include "platform/windows/message_queue.h"

namespace platform::windows {
namespace {

// Lives for the process; guarded by WindowMutex(). Lock order: the wait lock
// may be held while taking WindowMutex(), never the other way round.
struct WindowTable {
    std::mutex mutex;
    std::unordered_map<ULONG_PTR, std::shared_ptr<Window>> windows;
    // Starting at 0x1001 and shifting left by 4 makes the first handle 0x10010.
    ULONG_PTR next_serial = 0x1001;
};

WindowTable& Table() {
    // The table is never deleted, so it stays usable while other static objects are destroyed.
    static WindowTable* table = new WindowTable;
    return *table;
}

// Serial numbers step by 16 and start above 0xFFFF, so no handle meets
// HWND_BROADCAST or HWND_MESSAGE.
HWND HandleFor(ULONG_PTR serial) { return reinterpret_cast<HWND>(serial << 4); }

void UnlinkFromParentLocked(const Window& window) {
    // If the parent is already gone, there is nothing to unlink.
    auto parent = LookupWindowLocked(window.parent);
    if (parent) std::erase(parent->children, window.hwnd);
}

}  // namespace

std::mutex& WindowMutex() { return Table().mutex; }

HWND AddWindow(const std::shared_ptr<Window>& window) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::shared_ptr<Window> parent;
    if (window->parent) {
        parent = LookupWindowLocked(window->parent);
        // A parent whose DestroyWindow has begun gains no new children.
        if (!parent || parent->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    // The serial is taken only after the parent check passes, so a failed add uses up no handle.
    window->hwnd = HandleFor(table.next_serial++);
    table.windows.emplace(reinterpret_cast<ULONG_PTR>(window->hwnd), window);
    if (parent) parent->children.push_back(window->hwnd);
    return window->hwnd;
}

size_t CountWindows() {
    std::lock_guard<std::mutex> lock(WindowMutex());
    return Table().windows.size();
}

// The caller must hold WindowMutex(). No error is set when the lookup fails.
std::shared_ptr<Window> LookupWindowLocked(HWND hwnd) {
    auto& windows = Table().windows;
    auto it = windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
    return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> LookupWindow(HWND hwnd) {
    std::shared_ptr<Window> window;
    {
        std::lock_guard<std::mutex> lock(WindowMutex());
        window = LookupWindowLocked(hwnd);
    }
    if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

std::vector<std::shared_ptr<Window>> BroadcastTargets() {
    std::vector<std::shared_ptr<Window>> targets;
    std::lock_guard<std::mutex> lock(WindowMutex());
    // Child windows and message-only windows are left out.
    for (auto& [value, window] : Table().windows)
        if (!(window->style & WS_CHILD) && !window->message_only) targets.push_back(window);
    // Serial order, so that every broadcast reaches the windows in one order.
    std::sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) { return a->hwnd < b->hwnd; });
    return targets;
}

std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    std::lock_guard<std::mutex> lock(WindowMutex());
    for (auto& [value, window] : Table().windows)
        if (window->owner == owner) owned.push_back(window->hwnd);
    // Handles grow with their serials, so sorting by handle puts the windows in creation order.
    std::sort(owned.begin(), owned.end());
    return owned;
}

std::vector<HWND> SelfAndDescendants(HWND hwnd) {
    // Breadth-first: found grows while it is being scanned. An index is used because insert may
    // reallocate and break iterators. A with children B and C, where B has child D, gives [A, B,
    // C, D].
    std::vector<HWND> found{hwnd};
    std::lock_guard<std::mutex> lock(WindowMutex());
    for (size_t i = 0; i < found.size(); ++i) {
        auto window = LookupWindowLocked(found[i]);
        if (window) found.insert(found.end(), window->children.begin(), window->children.end());
    }
    return found;
}

void RetireWindow(const std::shared_ptr<Window>& window) {
    {
        // gone is set while the window is still in the table, so no message or timer is queued for
        // it from this point on. The wait lock is released before WindowMutex is taken.
        std::lock_guard<std::mutex> lock(platform::sync::WaitMutex());
        window->gone = true;
        window->queue->ForgetWindowLocked(window->hwnd);
    }
    {
        std::lock_guard<std::mutex> lock(WindowMutex());
        UnlinkFromParentLocked(*window);
        Table().windows.erase(reinterpret_cast<ULONG_PTR>(window->hwnd));
    }
    // The class is released last, outside both locks; it takes the class table's own mutex.
    ReleaseWindowClass(*window->window_class);
}

void DiscardWindowsOfThread(DWORD thread_id) {
    std::vector<std::shared_ptr<Window>> discarded;
    {
        // The windows are collected under WindowMutex and retired after it is released.
        // RetireWindow takes the wait lock, which must not be taken while WindowMutex is held.
        std::lock_guard<std::mutex> lock(WindowMutex());
        for (auto& [value, window] : Table().windows)
            if (window->thread_id == thread_id) discarded.push_back(window);
    }
    for (auto& window : discarded) RetireWindow(window);
}

LRESULT CallWindowProcedure(const Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> lock(WindowMutex());
        // The procedure is copied under the lock because SetWindowLongPtrW can replace it. It is
        // called without the lock, so it can use functions that take WindowMutex; a null procedure
        // falls back to DefWindowProcW.
        proc = window.proc;
    }
    return proc ? proc(window.hwnd, message, wParam, lParam) : DefWindowProcW(window.hwnd, message, wParam, lParam);
}

}  // namespace platform::windows
