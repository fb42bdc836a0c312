// CWnd: thin calls into the window system, plus front-end notification.
#include "platform/dialogs/cwnd.h"

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/front_end.h"

// Returns what ::EnableWindow returns (nonzero when the window was previously disabled) after
// telling the front end.
BOOL CWnd::EnableWindow(BOOL enable) {
    const BOOL was_disabled = ::EnableWindow(m_hWnd, enable);
    NotifyChanged();
    return was_disabled;
}

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

void CWnd::SetWindowText(const wstring16& text) {
    ::SetWindowTextW(m_hWnd, text.c_str());
    NotifyChanged();
}

wstring16 CWnd::GetWindowText() const {
    const HWND hwnd = m_hWnd;
    // A length of 0 or a failure returns an empty string without a second call.
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) {
        return {};
    }
    // One extra unit holds the terminator GetWindowTextW writes; the resize drops it, and any
    // shortfall if the text shrank in between.
    wstring16 text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

BOOL CWnd::ShowWindow(int command) {
    const BOOL was_visible = ::ShowWindow(m_hWnd, command);
    NotifyChanged();
    return was_visible;
}

// Reads only this window's own WS_VISIBLE bit, not whether its parents are shown.
BOOL CWnd::IsWindowVisible() const { return (GetWindowStyle(m_hWnd) & WS_VISIBLE) != 0 ? TRUE : FALSE; }

// Unlike the calls that change a window, this does not notify the front end.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return PostMessageW(m_hWnd, message, wParam, lParam);
}

// Synchronous and without front-end notification, even when the message changes the control;
// trackbar changes notify for themselves.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    NotifyChanged();
}

void CWnd::GetClientRect(RECT* rect) const {
    // A failed lookup zeroes the rectangle so callers never read stale values; a null pointer is
    // ignored.
    if (rect != nullptr && !::GetClientRect(m_hWnd, rect)) *rect = RECT{};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (rect != nullptr && !::GetWindowRect(m_hWnd, rect)) *rect = RECT{};
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (rect == nullptr) return;
    // Converts the two corners separately, which keeps the width and height.
    POINT top_left{rect->left, rect->top}, bottom_right{rect->right, rect->bottom};
    ::ScreenToClient(m_hWnd, &top_left);
    ::ScreenToClient(m_hWnd, &bottom_right);
    *rect = {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// With no callback, expirations arrive as WM_TIMER messages to this window.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse_ms) { return ::SetTimer(m_hWnd, id, elapse_ms, nullptr); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

// A control with an owner reports its own ID, and a window that is itself a dialog reports ID 0;
// anything else, or a missing front end or window, reports nothing.
void CWnd::NotifyChanged() const {
    DialogFrontEnd* front_end = GetDialogFrontEnd();
    if (front_end == nullptr || m_hWnd == nullptr) {
        return;
    }
    if (m_pOwner != nullptr) {
        front_end->ControlChanged(*m_pOwner, m_nId);
    } else if (auto* dialog = CDialog::FromHandle(m_hWnd)) {
        front_end->ControlChanged(*dialog, 0);
    }
}
