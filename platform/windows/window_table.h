// The process-wide table of windows: each window's record, its handle (a
// serial number that is never handed out twice) and its place among its
// parent's children.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windows/window_class_table.h"
#include "platform/windows/winuser.h"

namespace platform::windows {

class MessageQueue;

struct Window {
    HWND hwnd = nullptr;
    DWORD thread_id = 0;
    std::shared_ptr<MessageQueue> queue;  // of the owner thread
    std::shared_ptr<WindowClass> window_class;

    // Guarded by WindowMutex().
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;  // child windows only
    HWND owner = nullptr;   // owned top-level windows only
    bool message_only = false;
    LONG_PTR id = 0;
    LONG_PTR user_data = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    std::u16string text;
    RECT rect{};  // in the parent's client coordinates (child), on the screen (top-level)
    std::vector<HWND> children;  // in creation order
    std::vector<BYTE> extra;     // the class's cbWndExtra bytes
    bool destroying = false;

    // Guarded by the wait lock: once set, nothing more is queued for the
    // window, so no late message or timer can reach it.
    bool gone = false;
};

std::mutex& WindowMutex();

// Enters the window, gives it its handle and links it to its parent. Null
// with ERROR_INVALID_WINDOW_HANDLE when the parent is gone or going.
HWND AddWindow(const std::shared_ptr<Window>& window);

// Null, with ERROR_INVALID_WINDOW_HANDLE, for a handle that is not a window.
std::shared_ptr<Window> LookupWindow(HWND hwnd);
std::shared_ptr<Window> LookupWindowLocked(HWND hwnd);

// Runs fn(Window&) with WindowMutex() held and returns its result; returns
// fallback, with ERROR_INVALID_WINDOW_HANDLE, when hwnd is not a window.
template <typename Result, typename Fn>
Result WithWindowLocked(HWND hwnd, Result fallback, Fn fn) {
    std::lock_guard<std::mutex> lock(WindowMutex());
    auto window = LookupWindowLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return fallback;
    }
    return fn(*window);
}

// Top-level windows that broadcasts reach (not message-only ones).
std::vector<std::shared_ptr<Window>> BroadcastTargets();
// Windows owned (not parented) by owner.
std::vector<HWND> OwnedWindows(HWND owner);
// hwnd followed by all its descendants.
std::vector<HWND> SelfAndDescendants(HWND hwnd);

// Makes the window gone: drops what is queued for it, kills its timers,
// answers messages sent to it with 0, unlinks it from its parent and removes
// it from the table. Calls no window procedure.
void RetireWindow(const std::shared_ptr<Window>& window);
// Retires every window of a thread that has ended.
void DiscardWindowsOfThread(DWORD thread_id);
// How many windows exist, of every thread.
size_t CountWindows();

// Calls the window's current procedure (on the calling thread).
LRESULT CallWindowProcedure(const Window& window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::windows
