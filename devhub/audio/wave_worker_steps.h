// Steps the wave recorder and the wave player share: each runs its device on
// a CXThread worker that owns a hidden window and the wave handle.
#pragma once

#include <memory>
#include <mutex>

#include "devhub/support/x_thread.h"
#include "platform/types/wintypes.h"

// Stops the worker within dwTimeoutMs. True when it has ended (the thread
// object is dropped); false when it still runs, and then it is kept, so no
// second worker is started beside it.
bool StopWaveWorker(std::shared_ptr<CXThread>& pThread, DWORD dwTimeoutMs);

// Dispatches the worker window's messages until the device holds none of
// the buffers (lQueued, read under mutex) or dwTimeoutMs has passed: after a
// reset the device hands its buffers back as messages.
void PumpWhileQueued(HWND hWnd, std::recursive_mutex& mutex, const LONG& lQueued, DWORD dwTimeoutMs);
