/*
 * Carries console control events from the system's event thread to the user-interface thread. The
 * handler records the first event in an atomic and posts to whichever relay window is current, and
 * that window's procedure runs the owner's callback once. A later event finds the atomic already
 * set, so it falls through to the system's default handling.
 */
#include "checkup/interrupt_relay.h"

#include <atomic>

#include "checkup/message_only_window.h"
#include "platform/process/console.h"

namespace {

constexpr const char16_t* kClassName = u"CheckupInterruptRelay";
constexpr UINT kInterruptMessage = WM_APP + 0x121;
constexpr int kNoEvent = -1;

// Written by the platform's event thread, read on the user-interface thread.
std::atomic<int> g_nEvent{kNoEvent};
std::atomic<HWND> g_hRelay{nullptr};

}  // namespace

bool CInterruptRelay::Arm() { return SetConsoleCtrlHandler(&CInterruptRelay::OnConsoleEvent, TRUE) != FALSE; }

// The event thread only posts: the run is ended on its own thread.
BOOL CInterruptRelay::OnConsoleEvent(DWORD dwCtrlType) {
    int nExpected = kNoEvent;
    if (!g_nEvent.compare_exchange_strong(nExpected, static_cast<int>(dwCtrlType))) return FALSE;
    if (const HWND hRelay = g_hRelay.load()) PostMessageW(hRelay, kInterruptMessage, 0, 0);
    return TRUE;
}

int CInterruptRelay::ExitCode() {
    const int nEvent = g_nEvent.load();
    if (nEvent == kNoEvent) return 0;
    // The code is 128 plus the signal number: 130 for Ctrl+C (2), and 143 (15) for any other event
    // type.
    return nEvent == static_cast<int>(CTRL_C_EVENT) ? 130 : 143;
}

CInterruptRelay::CInterruptRelay(std::function<void()> onInterrupt) : m_onInterrupt(std::move(onInterrupt)) {
    m_hwnd = CreateMessageOnlyWindow(kClassName, &CInterruptRelay::WindowProc, this);
    // Stored before the check below. An event that races construction is then posted by the
    // handler, by this constructor, or by both, and m_bInterrupted makes a second post harmless.
    g_hRelay = m_hwnd;
    // An event that came before the window: posted here instead.
    if (g_nEvent.load() != kNoEvent) PostMessageW(m_hwnd, kInterruptMessage, 0, 0);
}

CInterruptRelay::~CInterruptRelay() {
    g_hRelay = nullptr;
    DestroyWindow(m_hwnd);
}

LRESULT CInterruptRelay::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CInterruptRelay*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || message != kInterruptMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (!self->m_bInterrupted) {
        self->m_bInterrupted = true;
        if (self->m_onInterrupt) self->m_onInterrupt();
    }
    return 0;
}
