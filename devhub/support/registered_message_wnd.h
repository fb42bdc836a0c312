// A hidden top-level window that hands every message it receives to a
// callback, so that events reported on any thread are handled later on the
// thread that created the window (see registered_messages.h for the names).
#pragma once

#include "platform/types/wintypes.h"

// Receiver of the messages of a CRegisteredMessageWnd; called on the window's
// thread for every message (not only registered ones). The result is unused.
class IRegisteredMessageCallback {
public:
    virtual LRESULT OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IRegisteredMessageCallback() = default;
};

class CRegisteredMessageWnd {
public:
    // Creates the window on the calling thread when pCallback is not null.
    // The callback is borrowed and must outlive this object.
    explicit CRegisteredMessageWnd(IRegisteredMessageCallback* pCallback);
    ~CRegisteredMessageWnd();
    CRegisteredMessageWnd(const CRegisteredMessageWnd&) = delete;
    CRegisteredMessageWnd& operator=(const CRegisteredMessageWnd&) = delete;

    // Posts to the window if it is alive; FALSE (and nothing posted) otherwise.
    // Any thread.
    BOOL Post(UINT uMsg, WPARAM wParam, LPARAM lParam);
    HWND GetHwnd() const { return m_hWnd; }

private:
    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    IRegisteredMessageCallback* m_pCallback;
};

inline constexpr WCHAR kRegisteredMessageWndClassName[] = u"73E9235D-0937-4e30-9191-CD1BB88B5D43_callback_wnd_proc";
