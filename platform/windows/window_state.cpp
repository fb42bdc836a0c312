// The enabled and visible state, the text and the style of a window.
#include <algorithm>

#include "platform/windows/window_table.h"

using platform::windows::Window;
using platform::windows::WithWindowLocked;

namespace {

// Sets or clears a style bit; returns whether it was set before.
bool ChangeStyleBit(Window& window, DWORD bit, bool set) {
    // The old bit is read before the change, so callers learn whether the call flipped it.
    bool was_set = (window.style & bit) != 0;
    window.style = set ? (window.style | bit) : (window.style & ~bit);
    return was_set;
}

}  // namespace

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    constexpr int kNoWindow = -1;
    // The lambda returns 1 or 0, so kNoWindow (-1) can only mean the handle was not a window.
    int was_disabled = WithWindowLocked(hWnd, kNoWindow, [bEnable](Window& window) {
        return ChangeStyleBit(window, WS_DISABLED, !bEnable) ? 1 : 0;
    });
    if (was_disabled == kNoWindow) return FALSE;
    // WM_ENABLE is sent only when the state flips. Enabling a window that is already enabled gives
    // was_disabled 0 and bEnable TRUE, so nothing is sent.
    if ((was_disabled != 0) == (bEnable != FALSE)) SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    // The result is nonzero when the window was disabled before the call.
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    return WithWindowLocked(hWnd, FALSE, [](Window& window) { return (window.style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    constexpr int kNoWindow = -1;
    // Every command other than SW_HIDE shows the window.
    bool show = nCmdShow != SW_HIDE;
    int was_visible = WithWindowLocked(hWnd, kNoWindow, [show](Window& window) {
        return ChangeStyleBit(window, WS_VISIBLE, show) ? 1 : 0;
    });
    if (was_visible == kNoWindow) return FALSE;
    if ((was_visible != 0) != show) SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The result is nonzero when the window was visible before the call.
    return was_visible;
}

BOOL IsWindowVisible(HWND hWnd) {
    return WithWindowLocked(hWnd, FALSE, [](Window& window) {
        // The walk climbs through parents and stops as soon as the window or any ancestor lacks
        // WS_VISIBLE; owners are not consulted.
        for (Window* w = &window; w;) {
            if (!(w->style & WS_VISIBLE)) return FALSE;
            auto parent = platform::windows::LookupWindowLocked(w->parent);
            w = parent.get();  // the table still holds it while the lock is held
        }
        return TRUE;
    });
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    return WithWindowLocked(hWnd, FALSE, [lpString](Window& window) {
        // A null string clears the text.
        window.text = lpString ? lpString : u"";
        return TRUE;
    });
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    return WithWindowLocked(hWnd, 0, [lpString, nMaxCount](Window& window) {
        if (!lpString || nMaxCount <= 0) return 0;
        // At most nMaxCount-1 units are copied, leaving room for the terminator. "Hello" with
        // nMaxCount 4 copies "Hel" and returns 3.
        size_t count = std::min(window.text.size(), static_cast<size_t>(nMaxCount - 1));
        window.text.copy(lpString, count);
        lpString[count] = 0;
        return static_cast<int>(count);
    });
}

int GetWindowTextLengthW(HWND hWnd) {
    // The length is in UTF-16 units, without the terminator.
    return WithWindowLocked(hWnd, 0, [](Window& window) { return static_cast<int>(window.text.size()); });
}

DWORD GetWindowStyle(HWND hWnd) {
    return WithWindowLocked(hWnd, DWORD{0}, [](Window& window) { return window.style; });
}
