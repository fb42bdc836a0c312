// Retrieving and dispatching messages: GetMessageW, PeekMessageW,
// WaitMessage, TranslateMessage and DispatchMessageW.
#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace platform::windows {
namespace {

using platform::sync::WaitMutex;

// The filter of a retrieval call; false (ERROR_INVALID_WINDOW_HANDLE) when
// hwnd names no window.
bool MakeFilter(HWND hwnd, UINT first, UINT last, MessageFilter* filter) {
    filter->first = first;
    filter->last = last;
    if (!hwnd) return true;
    // An hwnd of -1 selects only messages posted with no window.
    if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        filter->scope = MessageFilter::Scope::ThreadOnly;
        return true;
    }
    if (!LookupWindow(hwnd)) return false;
    filter->scope = MessageFilter::Scope::Windows;
    // The descendants are listed now, so a window created later is not matched by this call.
    filter->windows = SelfAndDescendants(hwnd);
    return true;
}

// Serves sent messages, then takes a message the filter accepts; with wait,
// blocks until there is one.
bool Retrieve(MessageQueue& queue, const MessageFilter& filter, bool remove, bool wait, MSG* message) {
    for (;;) {
        // Sent messages are served without WaitMutex held, because serving runs window procedures
        // that may post or send.
        ServeSentMessages(queue);
        std::unique_lock<std::mutex> lock(WaitMutex());
        // A send that arrived between serving and locking is served on the next turn, before any
        // posted message is taken.
        if (queue.HasSentLocked()) continue;
        if (queue.TakeMessageLocked(filter, remove, message)) return true;
        if (!wait) return false;
        // The wait is made with the lock passed in, and the loop checks everything again after
        // waking.
        queue.BlockLocked(lock, std::nullopt, filter);
    }
}

bool IsTimerOfThisThread(const MSG& message) {
    // A timer message carries its TIMERPROC in lParam.
    auto proc = reinterpret_cast<TIMERPROC>(message.lParam);
    auto queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(WaitMutex());
    // The procedure is accepted only if it matches a live timer of this thread for that window and
    // ID.
    return queue->TimersLocked().HasProc(message.hwnd, message.wParam, proc);
}

}  // namespace
}  // namespace platform::windows

BOOL GetMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    platform::windows::MessageFilter filter;
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // GetMessageW reports failure as -1, kept apart from FALSE, which means WM_QUIT.
        return -1;
    }
    if (!platform::windows::MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, &filter)) return -1;
    // With wait set, Retrieve returns only after taking a message, so its result is not checked.
    platform::windows::Retrieve(*platform::windows::CurrentQueue(), filter, true, true, lpMsg);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    platform::windows::MessageFilter filter;
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!platform::windows::MakeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, &filter)) return FALSE;
    // Every other flag bit is ignored; a wRemoveMsg without PM_REMOVE leaves the message queued.
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    return platform::windows::Retrieve(*platform::windows::CurrentQueue(), filter, remove, false, lpMsg) ? TRUE
                                                                                                         : FALSE;
}

BOOL WaitMessage() {
    auto queue = platform::windows::CurrentQueue();
    // A default filter takes every window and every message number.
    const platform::windows::MessageFilter every_message;
    for (;;) {
        platform::windows::ServeSentMessages(*queue);
        std::unique_lock<std::mutex> lock(platform::sync::WaitMutex());
        if (queue->HasSentLocked()) continue;
        // Returns as soon as input of any kind is queued, without taking it.
        if (queue->HasInputLocked(QS_ALLINPUT)) return TRUE;
        queue->BlockLocked(lock, std::nullopt, every_message);
    }
}

// There is no keyboard: nothing to translate.
BOOL TranslateMessage(const MSG* /*lpMsg*/) { return FALSE; }

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        // Only a live timer of this thread may name the function to call.
        if (!platform::windows::IsTimerOfThisThread(*lpMsg)) return 0;
        // The fourth argument is the current tick count.
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    auto window = platform::windows::LookupWindow(lpMsg->hwnd);
    if (!window) return 0;
    // A window procedure runs only on the thread that owns the window; a dispatch from any other
    // thread fails with ERROR_ACCESS_DENIED.
    if (window->thread_id != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return platform::windows::CallWindowProcedure(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
