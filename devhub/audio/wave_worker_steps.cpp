/*
 * Shutdown steps shared by the wave recorder and the wave player: stop the worker thread, and pump
 * its window's messages until the device has handed back its buffers or time runs out.
 */
#include "devhub/audio/wave_worker_steps.h"

#include "platform/wave/mmsystem.h"
#include "platform/windows/winuser.h"

bool StopWaveWorker(std::shared_ptr<CXThread>& pThread, DWORD dwTimeoutMs) {
    if (!pThread) return true;
    if (pThread->Stop(dwTimeoutMs) != S_OK) return false;
    pThread.reset();
    return true;
}

void PumpWhileQueued(HWND hWnd, std::recursive_mutex& mutex, const LONG& lQueued, DWORD dwTimeoutMs) {
    const DWORD dwStart = timeGetTime();
    MSG msg{};
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // between the two readings.
    while (timeGetTime() - dwStart < dwTimeoutMs) {
        {
            std::lock_guard lock(mutex);
            if (lQueued <= 0) return;
        }
        if (PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        else MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
