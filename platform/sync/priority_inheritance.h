// Locks that a real-time thread shares with ordinary ones. A thread raised
// by the multimedia class scheduler (platform/avrt) that waits for such a
// lock while an ordinary thread holds it would wait for as long as a busy
// machine keeps the holder off the processor; with priority inheritance the
// holder runs at the waiter's priority until it lets go, as the real
// system's locks do for its boosted threads. Platform-internal.
#pragma once

#include <mutex>

namespace platform::sync {

// Makes a newly constructed, never locked mutex priority-inheriting. The
// mutex stays a std::mutex, so condition variables keep working with it.
void InheritPriority(std::mutex& mutex);

}  // namespace platform::sync
