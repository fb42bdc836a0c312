// Work for the user-interface thread, run from whatever message loop is
// running there (a modal dialog's included), now or after a delay: what an
// unattended run uses to act inside the dialogs it opens.
#pragma once

#include <functional>
#include <map>

#include "platform/windows/winuser.h"

class CUiWork {
public:
    // Creates a message window on the calling (user-interface) thread.
    CUiWork();
    ~CUiWork();
    CUiWork(const CUiWork&) = delete;
    CUiWork& operator=(const CUiWork&) = delete;

    // Runs work once, after everything already posted to the thread.
    void Post(std::function<void()> work);
    // Runs work once, delay_ms from now.
    void After(UINT delay_ms, std::function<void()> work);

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Run(UINT_PTR id);
    UINT_PTR Add(std::function<void()> work);

    HWND m_hwnd = nullptr;
    std::map<UINT_PTR, std::function<void()>> m_work;
    UINT_PTR m_nextId = 1;
};
