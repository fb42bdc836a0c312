// SendMessageW: a direct call on the window's own thread, a hand-over with a
// wait for the answer from any other thread.
#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace platform::windows {

using platform::sync::WaitMutex;

void AnswerLocked(SentMessage& sent, LRESULT result) {
    sent.result = result;
    sent.answered = true;
    sent.sender->WakeLocked();
}

void ServeSentMessages(MessageQueue& queue) {
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> lock(WaitMutex());
            sent = queue.TakeSentLocked();
        }
        if (!sent) return;
        // Destroyed windows have had their waiting messages answered, so a
        // missing window here only means it went away while this one ran.
        auto window = LookupWindow(sent->hwnd);
        LRESULT result = window ? CallWindowProcedure(*window, sent->message, sent->wParam, sent->lParam) : 0;
        std::lock_guard<std::mutex> lock(WaitMutex());
        AnswerLocked(*sent, result);
    }
}

LRESULT SendAcrossThreads(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto self = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    *sent = SentMessage{window->hwnd, message, wParam, lParam, self};
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        if (window->gone || !window->queue->AddSentLocked(sent)) return 0;
    }
    for (;;) {
        // Serving what others send here meanwhile keeps two threads that
        // send to each other from waiting for ever.
        ServeSentMessages(*self);
        std::unique_lock<std::mutex> lock(WaitMutex());
        if (sent->answered) return sent->result;
        if (!self->HasSentLocked()) self->BlockForAnswerLocked(lock);
    }
}

}  // namespace platform::windows

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        for (const auto& window : platform::windows::BroadcastTargets()) SendMessageW(window->hwnd, Msg, wParam, lParam);
        return 0;
    }
    auto window = platform::windows::LookupWindow(hWnd);
    if (!window) return 0;
    if (window->thread_id == GetCurrentThreadId())
        return platform::windows::CallWindowProcedure(*window, Msg, wParam, lParam);
    return platform::windows::SendAcrossThreads(window, Msg, wParam, lParam);
}
