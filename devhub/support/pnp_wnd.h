// Base of the library's objects that hear about devices and power changes:
// owns one hidden top-level "RKDMClientWnd" window and turns the platform's
// WM_DEVICECHANGE and WM_POWERBROADCAST into two virtual handlers.
//
// The window belongs to the thread that calls Create(); the handlers run on
// that thread while it dispatches messages, and Destroy() must be called there.
#pragma once

#include "platform/types/wintypes.h"

class CPnPWnd {
public:
    CPnPWnd() = default;
    CPnPWnd(const CPnPWnd&) = delete;
    CPnPWnd& operator=(const CPnPWnd&) = delete;

    // Registers the window class once per process and creates the window with
    // this object as its owner. Returns whether a window exists afterwards.
    BOOL Create(HINSTANCE hInstance);
    // Destroys the window if there is one; TRUE when there was none.
    BOOL Destroy();
    HWND GetHwnd() const { return m_hWnd; }

    // Device events (wParam = DBT_ event, lParam = its broadcast record). The
    // answer goes back to the platform; the base answers TRUE.
    virtual LRESULT OnDeviceChange(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Power events (wParam = PBT_ event). The base answers TRUE.
    virtual LRESULT OnPowerBroadcast(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Kept for derived classes that want further hooks; both do nothing.
    // OnReservedMessage receives what PostReservedMessage posted.
    virtual LRESULT OnReservedMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnReserved();

    // Posts a message, from any thread, that reaches OnReservedMessage on the
    // window's thread once that thread dispatches messages again: for work
    // that must wait until nothing of the owner is on that thread's stack.
    // FALSE without a window.
    BOOL PostReservedMessage(WPARAM wParam, LPARAM lParam);

protected:
    // Owners destroy their window on their own thread before they go away.
    virtual ~CPnPWnd();

private:
    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

// Window class and title of every CPnPWnd window.
inline constexpr WCHAR kPnPWndClassName[] = u"RKDMClientWnd";
