/*
 * Implements thread kernel objects. CreateThread reserves a thread number, registers a
 * ThreadObject under a new handle and starts a detached std::thread running RunThread. RunThread
 * adopts the reserved number, runs the start routine, ends the thread's registered life, then
 * calls Finish. Finish stores the exit code and wakes waiters under the wait lock. From then on
 * the object stays signalled, and ExitCode and GetExitCodeThread report the stored code.
 */
#include "platform/sync/thread_object.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/sync/synch.h"
#include "platform/sync/thread_registry.h"
#include "platform/sync/wait_lock.h"

namespace platform::sync {

// Acquiring takes nothing away, so once the thread has finished every waiter gets through, and
// keeps getting through on later waits.
bool ThreadObject::TryAcquire(DWORD thread_id) { return IsSignalled(thread_id); }

bool ThreadObject::IsSignalled(DWORD /*thread_id*/) const { return finished_; }

// The flag and the code change together under the wait lock, so a woken waiter never sees the flag
// set with the old code.
void ThreadObject::Finish(DWORD exit_code) {
    std::lock_guard<std::mutex> lock(WaitMutex());
    finished_ = true;
    exit_code_ = exit_code;
    NotifyWaitersLocked();
}

DWORD ThreadObject::ExitCode() const {
    std::lock_guard<std::mutex> lock(WaitMutex());
    // Before Finish this answers STILL_ACTIVE, which is how GetExitCodeThread tells a running
    // thread apart.
    return finished_ ? exit_code_ : STILL_ACTIVE;
}

namespace {

void RunThread(std::shared_ptr<ThreadObject> thread, DWORD thread_id, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    // Adopting first makes GetCurrentThreadId inside the start routine equal the number
    // CreateThread hands back through lpThreadId.
    AdoptThreadId(thread_id);
    DWORD exit_code = start(parameter);
    // The thread's windows, queue and mutexes are settled before anyone who
    // waits for the handle goes on.
    EndCurrentThread();
    // The shared_ptr keeps the object alive for this call even if every handle was closed while
    // the thread ran.
    thread->Finish(exit_code);
}

}  // namespace
}  // namespace platform::sync

HANDLE CreateThread(void* /*lpThreadAttributes*/, size_t /*dwStackSize*/, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD /*dwCreationFlags*/, DWORD* lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<platform::sync::ThreadObject>();
    // The number is reserved here, before the thread starts, so it can be returned at once. A
    // failed start does not give the number back.
    DWORD thread_id = platform::sync::ReserveThreadId();
    HANDLE handle = RegisterKernelObject(thread);
    try {
        // Detached: the handle, not a join, tells when the thread has ended.
        std::thread(platform::sync::RunThread, thread, thread_id, lpStartAddress, lpParameter).detach();
    } catch (const std::system_error&) {
        // On a failed start the just-registered handle is closed, so the caller gets no handle to
        // a thread that never ran.
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = thread_id;
    return handle;
}

BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode) {
    auto thread = LookupKernelObjectAs<platform::sync::ThreadObject>(hThread);
    if (!thread || !lpExitCode) {
        // A handle that yields no thread object counts as invalid before the output pointer is
        // looked at.
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}
