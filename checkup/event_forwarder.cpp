/*
 * Guards one window handle with a mutex, so Post from any thread either posts to the open window
 * or returns FALSE.
 */
#include "checkup/event_forwarder.h"

#include "platform/windows/winuser.h"

void CEventForwarder::Open(HWND hWnd) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hWnd = hWnd;
}

void CEventForwarder::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hWnd = nullptr;
}

BOOL CEventForwarder::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_hWnd == nullptr) return FALSE;
    return PostMessageW(m_hWnd, message, wParam, lParam);
}
