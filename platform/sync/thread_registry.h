// Thread identities and thread ends: the small per-thread numbers of
// GetCurrentThreadId, which threads are still alive (for mutex abandonment),
// and the clean-up that other services attach to the end of a thread.
#pragma once

#include <functional>

#include "platform/types/wintypes.h"

namespace platform::sync {

// A fresh thread number for a thread about to be started; the new thread
// takes it with AdoptThreadId before anything else.
DWORD ReserveThreadId();
void AdoptThreadId(DWORD thread_id);

// With the wait lock held: false once a thread has ended (or was never seen).
bool IsThreadAliveLocked(DWORD thread_id);

// Runs action on the calling thread when it ends, latest registered first.
// Returns false (and drops action) when the thread is already ending.
bool AtThreadExit(std::function<void()> action);

// Ends the calling thread's life now: runs its exit actions and marks it
// dead, so that the mutexes it still owns count as abandoned. Called by the
// thread start-up code before it signals the thread's handle; later calls
// (also the one at the real thread end) do nothing.
void EndCurrentThread();

}  // namespace platform::sync
