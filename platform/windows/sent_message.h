// A message sent to a window of another thread: it waits in the owner's
// queue until the owner serves it, and its sender waits for the answer.
#pragma once

#include <memory>

#include "platform/windows/winuser.h"

namespace platform::windows {

class MessageQueue;

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<MessageQueue> sender;
    // Guarded by the wait lock.
    LRESULT result = 0;
    bool answered = false;
};

// With the wait lock held: records the answer and wakes the sender.
void AnswerLocked(SentMessage& sent, LRESULT result);

// Serves every message other threads have sent to the calling thread, which
// owns queue. Call without the wait lock.
void ServeSentMessages(MessageQueue& queue);

// Hands a message to the owner thread of window and waits for its answer,
// serving messages sent to the calling thread meanwhile.
struct Window;
LRESULT SendAcrossThreads(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::windows
