// Posting: PostMessageW (also to HWND_BROADCAST), PostThreadMessageW and
// PostQuitMessage. Safe from any thread.
#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace {

using platform::sync::WaitMutex;
using platform::windows::Window;

// Each message is stamped with the tick count at posting and a zero point.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
}

bool PostToWindow(const Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The gone flag is checked under the same WaitMutex that guards the queue it posts to.
    std::lock_guard<std::mutex> lock(WaitMutex());
    return !window.gone && window.queue->PostLocked(MakeMessage(window.hwnd, message, wParam, lParam));
}

}  // namespace

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null window turns the call into a thread message posted to the caller itself.
    if (!hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        // A window that goes away meanwhile simply misses the broadcast.
        for (const auto& window : platform::windows::BroadcastTargets()) PostToWindow(*window, Msg, wParam, lParam);
        // A broadcast reports success even when no target takes the message.
        return TRUE;
    }
    auto window = platform::windows::LookupWindow(hWnd);
    // An unknown handle and a refused post both give ERROR_INVALID_WINDOW_HANDLE.
    if (!window || !PostToWindow(*window, Msg, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The calling thread may post to itself before it has pumped anything.
    if (idThread == GetCurrentThreadId()) platform::windows::CurrentQueue();
    std::lock_guard<std::mutex> lock(WaitMutex());
    auto queue = platform::windows::FindQueueLocked(idThread);
    if (!queue || !queue->PostLocked(MakeMessage(nullptr, Msg, wParam, lParam))) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    // The queue is fetched before locking because CurrentQueue may have to create it.
    auto queue = platform::windows::CurrentQueue();
    std::lock_guard<std::mutex> lock(WaitMutex());
    queue->PostQuitLocked(nExitCode);
}
