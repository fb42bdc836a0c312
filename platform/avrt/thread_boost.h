// What the multimedia class scheduler does for a registered thread, done
// with the host's scheduler: a real-time policy (SCHED_FIFO) where the
// system allows it, else a lower nice value, else nothing, and in each case
// a description that says which (and why not, when nothing could be had).
// The registration keeps the boost and undoes it on revert. Platform-internal.
#pragma once

#include <sched.h>

#include <string>

namespace platform::avrt {

enum class BoostLevel { kNone, kNice, kRealTime };

class ThreadBoost {
public:
    // Raises the calling thread: SCHED_FIFO at realtime_priority, else the
    // nice value nice (negative), else nothing.
    static ThreadBoost RaiseCallingThread(int realtime_priority, int nice);

    // Puts back the scheduling the thread had; call it on the same thread.
    void Restore() const;

    BoostLevel level() const { return m_level; }
    // "real-time (SCHED_FIFO, priority 10)", "nice -10", or "normal
    // priority (...why...)".
    const std::string& description() const { return m_description; }

private:
    BoostLevel m_level = BoostLevel::kNone;
    std::string m_description;
    int m_old_policy = SCHED_OTHER;
    sched_param m_old_param{};
    int m_old_nice = 0;
};

}  // namespace platform::avrt
