// Carries device events from the library's thread to the main dialog's
// window as posted messages, and stops for good once the dialog is going
// away, so that no event reaches a window or object being destroyed.
#pragma once

#include <mutex>

#include "platform/types/wintypes.h"

class CEventForwarder {
public:
    // User-interface thread: starts forwarding to hWnd.
    void Open(HWND hWnd);
    // User-interface thread: after it returns no Post() posts anything.
    void Close();
    // Any thread. Posts without waiting; FALSE when closed or the post failed.
    BOOL Post(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Held across the post so that Close() cannot slip in between the check
    // and the post; posting never blocks, so neither does Close().
    std::mutex m_lock;
    HWND m_hWnd = nullptr;
};
