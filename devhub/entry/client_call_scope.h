// Marks, on the calling thread, that a client's sink is being called by one
// of the public objects. What the client gives back from inside such a call
// may still have library code of its own below it on this thread (a device
// control's poll, a device-type manager's window message), so whatever owns
// that code must not be freed before the thread has left it.
#pragma once

class CClientCallScope {
public:
    CClientCallScope() { ++s_nDepth; }
    ~CClientCallScope() { --s_nDepth; }
    CClientCallScope(const CClientCallScope&) = delete;
    CClientCallScope& operator=(const CClientCallScope&) = delete;

    // True while this thread is inside a sink's call.
    static bool Active() { return s_nDepth > 0; }

private:
    static inline thread_local int s_nDepth = 0;
};
