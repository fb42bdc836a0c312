// Lets a user-interface toolkit share a thread with our message queue. When a
// hook is installed on a thread, that thread's message waits call Wait()
// instead of blocking on the queue, and anything that makes the queue ready
// (a post, a due timer, a cross-thread send) calls Wake() from any thread.
#pragma once

struct MessageWaitHook {
    // Runs the toolkit's own event handling until Wake() is called or the
    // timeout (milliseconds, -1 = none) passes. Called on the owning thread.
    virtual void Wait(int timeout_ms) = 0;
    // Makes a running or the next Wait() return soon. Any thread. It is
    // called with the window system's internal lock held, so it must only
    // signal (as g_main_context_wakeup does) and never call back into the
    // window or wait functions.
    virtual void Wake() = 0;

protected:
    ~MessageWaitHook() = default;
};

// Installs (or, with null, removes) the hook for the calling thread. Remove
// it before the hook object goes away; the hook is dropped when the thread
// ends. Waits for the answer of a cross-thread SendMessageW do not use it.
void SetThreadMessageWaitHook(MessageWaitHook* hook);
