// Lets a user-interface toolkit share a thread with our message queue. When a
// hook is installed on a thread, that thread's message waits call Wait()
// instead of blocking on the queue, and anything that makes the queue ready
// (a post, a due timer, a cross-thread send) calls Wake() from any thread.
#pragma once

struct MessageWaitHook {
    // Runs the toolkit's own event handling until Wake() is called or the
    // timeout (milliseconds, -1 = none) passes. Called on the owning thread.
    virtual void Wait(int timeout_ms) = 0;
    // Makes a running or the next Wait() return soon. Any thread.
    virtual void Wake() = 0;

protected:
    ~MessageWaitHook() = default;
};

// Installs (or, with null, removes) the hook for the calling thread.
void SetThreadMessageWaitHook(MessageWaitHook* hook);
