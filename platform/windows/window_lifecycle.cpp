// Creation and destruction of windows, and the default window procedure.
#include <mutex>

#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace platform::windows {
namespace {

// Which window this one hangs under; false when the parent handle is bad or
// a child window has no parent.
bool PlaceWindow(Window& window, HWND parent, DWORD style) {
    bool child = (style & WS_CHILD) != 0;
    if (parent && parent != HWND_MESSAGE) {
        if (!LookupWindow(parent)) return false;
        (child ? window.parent : window.owner) = parent;
        return true;
    }
    window.message_only = parent == HWND_MESSAGE;
    if (child) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return false;
    }
    return true;
}

std::shared_ptr<Window> NewWindow(std::shared_ptr<WindowClass> window_class, DWORD ex_style, LPCWSTR name,
                                  DWORD style, HMENU menu, HINSTANCE instance) {
    auto window = std::make_shared<Window>();
    window->thread_id = GetCurrentThreadId();
    window->queue = CurrentQueue();
    window->proc = window_class->info.lpfnWndProc;
    window->extra.assign(static_cast<size_t>(window_class->info.cbWndExtra), 0);
    window->window_class = std::move(window_class);
    window->instance = instance;
    window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->style = style;
    window->ex_style = ex_style;
    if (name) window->text = name;
    return window;
}

void DestroyEach(const std::vector<HWND>& windows) {
    for (HWND hwnd : windows) {
        auto window = LookupWindow(hwnd);
        // A window of another thread cannot be destroyed from here; it stays
        // until its own thread destroys it or ends.
        if (window && window->thread_id == GetCurrentThreadId()) DestroyWindow(hwnd);
    }
}

std::vector<HWND> ChildrenOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(WindowMutex());
    auto window = LookupWindowLocked(hwnd);
    return window ? window->children : std::vector<HWND>{};
}

}  // namespace
}  // namespace platform::windows

using platform::windows::CallWindowProcedure;
using platform::windows::LookupWindow;
using platform::windows::Window;
using platform::windows::WindowMutex;

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    auto window_class = platform::windows::UseWindowClass(lpClassName);
    if (!window_class) return nullptr;
    auto window = platform::windows::NewWindow(window_class, dwExStyle, lpWindowName, dwStyle, hMenu, hInstance);
    // Negative sizes count as empty, as the platform treats them.
    window->rect = {X, Y, X + (nWidth > 0 ? nWidth : 0), Y + (nHeight > 0 ? nHeight : 0)};
    if (!platform::windows::PlaceWindow(*window, hWndParent, dwStyle) || !platform::windows::AddWindow(window)) {
        platform::windows::ReleaseWindowClass(*window_class);
        return nullptr;
    }
    CREATESTRUCTW create{lpParam, hInstance, hMenu, hWndParent == HWND_MESSAGE ? nullptr : hWndParent,
                         nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    LPARAM create_param = reinterpret_cast<LPARAM>(&create);
    if (!CallWindowProcedure(*window, WM_NCCREATE, 0, create_param) ||
        CallWindowProcedure(*window, WM_CREATE, 0, create_param) == -1) {
        DestroyWindow(window->hwnd);
        return nullptr;
    }
    return window->hwnd;
}

BOOL DestroyWindow(HWND hWnd) {
    auto window = LookupWindow(hWnd);
    if (!window) return FALSE;
    if (window->thread_id != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(WindowMutex());
        if (window->destroying) return TRUE;  // called again from its own WM_DESTROY
        window->destroying = true;
    }
    // As on the platform: owned pop-ups go first; the window hears WM_DESTROY
    // while its controls still exist, and WM_NCDESTROY once they are gone.
    platform::windows::DestroyEach(platform::windows::OwnedWindows(hWnd));
    CallWindowProcedure(*window, WM_DESTROY, 0, 0);
    platform::windows::DestroyEach(platform::windows::ChildrenOf(hWnd));
    CallWindowProcedure(*window, WM_NCDESTROY, 0, 0);
    platform::windows::RetireWindow(window);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> lock(WindowMutex());
    return platform::windows::LookupWindowLocked(hWnd) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETTEXT:
            return SetWindowTextW(hWnd, reinterpret_cast<LPCWSTR>(lParam));
        case WM_GETTEXT:
            return GetWindowTextW(hWnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
        default:
            return 0;
    }
}
