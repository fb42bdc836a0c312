// SetConsoleCtrlHandler: SIGINT and SIGTERM are blocked in the program's
// threads and taken by one thread of the platform's with sigwait, which
// calls the handlers there (never inside a signal handler, so they may post
// messages and take locks).
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process/console.h"
#include "platform/sync/synch.h"

namespace {

std::mutex g_mutex;
std::vector<PHANDLER_ROUTINE> g_handlers;  // in the order they were added
bool g_bWatching = false;

sigset_t WatchedSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

bool CallHandlers(DWORD dwCtrlType) {
    std::vector<PHANDLER_ROUTINE> handlers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handlers = g_handlers;
    }
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)(dwCtrlType)) return true;
    return false;
}

[[noreturn]] void WatchSignals(sigset_t signals) {
    for (;;) {
        int nSignal = 0;
        if (sigwait(&signals, &nSignal) != 0) continue;
        if (!CallHandlers(nSignal == SIGINT ? CTRL_C_EVENT : CTRL_CLOSE_EVENT)) _exit(128 + nSignal);
    }
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add) {
    if (!HandlerRoutine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Add) {
        const auto found = std::find(g_handlers.rbegin(), g_handlers.rend(), HandlerRoutine);
        if (found == g_handlers.rend()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        g_handlers.erase(std::next(found).base());
        return TRUE;
    }
    if (!g_bWatching) {
        const sigset_t signals = WatchedSignals();
        if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        std::thread(WatchSignals, signals).detach();
        g_bWatching = true;
    }
    g_handlers.push_back(HandlerRoutine);
    return TRUE;
}
