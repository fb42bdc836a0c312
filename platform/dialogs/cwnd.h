// CWnd: a window as the dialog library sees it, a handle plus the calls made
// on it. Text, enabled and visible state live in the window system; the
// state-changing calls also tell the front end so that a visible window
// follows.
#pragma once

#include <atomic>

#include "platform/types/wintypes.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

class CDialog;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Any thread may read the handle (sinks post to it from their threads).
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Returns TRUE when the window was disabled before the call.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const wstring16& text);
    wstring16 GetWindowText() const;
    // SW_SHOW or SW_HIDE. Returns TRUE when the window was visible before.
    BOOL ShowWindow(int command);
    // The window's own visible flag, whatever its parent's state.
    BOOL IsWindowVisible() const;
    // Any thread.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Geometry in pixels (see winuser.h): moving tells the front end.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    // Timers arrive as WM_TIMER on this window (OnTimer of a dialog).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms);
    BOOL KillTimer(UINT_PTR id);

    // The dialog that owns this control (null for a dialog itself).
    CDialog* Owner() const { return m_pOwner; }
    int ControlId() const { return m_nId; }

    std::atomic<HWND> m_hWnd{nullptr};

protected:
    // Tells the front end that this window's state changed.
    void NotifyChanged() const;

private:
    friend class CDialog;
    CDialog* m_pOwner = nullptr;
    int m_nId = 0;
};

// A push button, default button or group box.
class CButton : public CWnd {};

// Static text, icon or picture frame.
class CStatic : public CWnd {};
