// Where windows are and how big: positions relative to the parent, sizes,
// and conversions between client and screen coordinates.
#include "platform/windows/window_table.h"

using platform::windows::Window;
using platform::windows::WithWindowLocked;

namespace {

// The screen position of the window's client origin; the caller holds the
// window lock.
POINT ScreenOrigin(const Window& window) {
    // The walk starts at the window's own offset and adds each ancestor's rect origin; it stops at
    // the top-level window, whose rect is already on the screen. For example, a child at (10,20)
    // in a parent at (100,50) gives (110,70).
    POINT origin{window.rect.left, window.rect.top};
    for (auto parent = platform::windows::LookupWindowLocked(window.parent); parent;
         parent = platform::windows::LookupWindowLocked(parent->parent)) {
        origin.x += parent->rect.left;
        origin.y += parent->rect.top;
    }
    return origin;
}

}  // namespace

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    // A negative width or height becomes 0, as in CreateWindowExW: MoveWindow(h, 5, 5, -3, 10)
    // gives {5,5,5,15}.
    const RECT moved{X, Y, X + (nWidth > 0 ? nWidth : 0), Y + (nHeight > 0 ? nHeight : 0)};
    RECT before{};
    // The rect is swapped under the window lock, and the messages go out only after the lock is
    // released. The window procedure they reach may itself take the non-recursive WindowMutex.
    if (!WithWindowLocked(hWnd, FALSE, [&](Window& window) {
            before = window.rect;
            window.rect = moved;
            return TRUE;
        }))
        return FALSE;
    // WM_MOVE is sent only when the origin changed and WM_SIZE only when the width or height
    // changed, so an unchanged rect sends nothing. The WORD casts keep only 16 bits of each value.
    if (before.left != moved.left || before.top != moved.top)
        SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(moved.left), static_cast<WORD>(moved.top)));
    if (before.right - before.left != moved.right - moved.left || before.bottom - before.top != moved.bottom - moved.top)
        SendMessageW(hWnd, WM_SIZE, 0,
                     MAKELPARAM(static_cast<WORD>(moved.right - moved.left), static_cast<WORD>(moved.bottom - moved.top)));
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    // A null out pointer fails without setting any last error.
    if (lpRect == nullptr) return FALSE;
    return WithWindowLocked(hWnd, FALSE, [lpRect](Window& window) {
        *lpRect = {0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
        return TRUE;
    });
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    if (lpRect == nullptr) return FALSE;
    return WithWindowLocked(hWnd, FALSE, [lpRect](Window& window) {
        // The client area is the whole rect, since there is no border, so only the origin differs
        // from GetClientRect.
        const POINT origin = ScreenOrigin(window);
        *lpRect = {origin.x, origin.y, origin.x + window.rect.right - window.rect.left,
                   origin.y + window.rect.bottom - window.rect.top};
        return TRUE;
    });
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    if (lpPoint == nullptr) return FALSE;
    return WithWindowLocked(hWnd, FALSE, [lpPoint](Window& window) {
        const POINT origin = ScreenOrigin(window);
        lpPoint->x -= origin.x;
        lpPoint->y -= origin.y;
        return TRUE;
    });
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    if (lpPoint == nullptr) return FALSE;
    return WithWindowLocked(hWnd, FALSE, [lpPoint](Window& window) {
        const POINT origin = ScreenOrigin(window);
        lpPoint->x += origin.x;
        lpPoint->y += origin.y;
        return TRUE;
    });
}
