/*
 * Raises the calling thread by trying SCHED_FIFO first and a lower nice value second. It records
 * the old policy, parameters and nice value before changing anything, so that Restore can put back
 * exactly what the recorded level says was changed. Restore acts on pthread_self and gettid, so it
 * must run on the thread that was raised.
 */
#include "platform/avrt/thread_boost.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::avrt {
namespace {

// The nice value of one thread: Linux applies PRIO_PROCESS to a thread id.
int NiceOf(pid_t thread) {
    // errno is cleared first because getpriority can legitimately return -1 as a nice value. Any
    // error reads as nice 0.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? nice : 0;
}

}  // namespace

ThreadBoost ThreadBoost::RaiseCallingThread(int realtime_priority, int nice) {
    ThreadBoost boost;
    const pid_t thread = gettid();
    // The old scheduling is saved before the first change, because a successful SCHED_FIFO call
    // would otherwise overwrite what Restore needs.
    pthread_getschedparam(pthread_self(), &boost.m_old_policy, &boost.m_old_param);
    boost.m_old_nice = NiceOf(thread);
    sched_param param{};
    param.sched_priority = realtime_priority;
    const int realtime_error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (realtime_error == 0) {
        boost.m_level = BoostLevel::kRealTime;
        boost.m_description = "real-time (SCHED_FIFO, priority " + std::to_string(realtime_priority) + ")";
        return boost;
    }
    // Only a nice value below the current one counts as a boost. For example, a thread already at
    // nice -15 asked for -10 is left alone and ends at kNone.
    if (nice < boost.m_old_nice && setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0) {
        boost.m_level = BoostLevel::kNice;
        boost.m_description = "nice " + std::to_string(nice) + " (real-time refused: " +
                              std::strerror(realtime_error) + ")";
        return boost;
    }
    boost.m_description = std::string("normal priority (real-time and a lower nice value refused: ") +
                          std::strerror(realtime_error) + ")";
    return boost;
}

void ThreadBoost::Restore() const {
    // A kNone boost changed nothing, so neither branch runs and nothing is restored.
    if (m_level == BoostLevel::kRealTime) pthread_setschedparam(pthread_self(), m_old_policy, &m_old_param);
    if (m_level == BoostLevel::kNice) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), m_old_nice);
}

}  // namespace platform::avrt
