// Ctrl+C (SIGINT) and closing (SIGTERM) during an unattended run: the first
// one is handed to the user-interface thread, which ends the run in order
// (the tests stop, their files go); a second one ends the program at once.
#pragma once

#include <functional>

#include "platform/windows/winuser.h"

class CInterruptRelay {
public:
    // Takes the events from now on; before the program starts any thread.
    static bool Arm();

    // On the user-interface thread: onInterrupt runs there, once, for the
    // first event (also one that came before the relay existed).
    explicit CInterruptRelay(std::function<void()> onInterrupt);
    ~CInterruptRelay();
    CInterruptRelay(const CInterruptRelay&) = delete;
    CInterruptRelay& operator=(const CInterruptRelay&) = delete;

    bool Interrupted() const { return m_bInterrupted; }
    // The exit code of a program ended by the event (130 for Ctrl+C, 143
    // for closing); 0 while none came.
    static int ExitCode();

private:
    static BOOL OnConsoleEvent(DWORD dwCtrlType);
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    std::function<void()> m_onInterrupt;
    bool m_bInterrupted = false;
};
