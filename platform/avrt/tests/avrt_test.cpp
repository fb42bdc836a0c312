// The multimedia class scheduler's registrations: the registered thread runs
// in real time where the system allows it (else at a lower nice value, else
// as it was, saying why), and reverting puts back what it had.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/avrt/avrt.h"
#include "testing/watchdog.h"

namespace {

// The value -1 marks a policy and priority not yet read. The struct is compared whole, to check
// that reverting restores all three fields.
struct Scheduling {
    int policy = -1;
    int realtime_priority = -1;
    int nice = 0;
    bool operator==(const Scheduling&) const = default;
};

// Reads the policy and priority through pthreads, and the nice value by thread id, since Linux
// keeps nice per thread.
Scheduling CallingThreadScheduling() {
    Scheduling scheduling;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &scheduling.policy, &param);
    scheduling.realtime_priority = param.sched_priority;
    scheduling.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return scheduling;
}

// Whether this system lets a thread of this process run in real time.
bool RealTimeAllowed() {
    bool allowed = false;
    // Tries SCHED_FIFO on a throwaway thread so the test's own thread keeps its scheduling
    // whatever the answer.
    std::thread probe([&allowed] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

TEST(AvrtTest, ARegisteredThreadRunsInRealTimeUntilItReverts) {
    Watchdog watchdog;
    const bool realtime = RealTimeAllowed();
    // Each task runs on a fresh thread, so neither the boost nor its revert touches the test's
    // thread.
    for (const char16_t* task : {u"Audio", u"Pro Audio"}) {
        std::thread worker([&] {
            const Scheduling before = CallingThreadScheduling();
            DWORD index = 0;
            const HANDLE registration = AvSetMmThreadCharacteristicsW(task, &index);
            ASSERT_NE(registration, nullptr);
            const Scheduling during = CallingThreadScheduling();
            const std::string description = AvDescribeMmThreadScheduling(registration);
            if (realtime) {
                EXPECT_EQ(during.policy, SCHED_FIFO);
                EXPECT_GT(during.realtime_priority, 0);
                // rfind at position 0 returns 0 only when the description starts with this prefix.
                EXPECT_EQ(description.rfind("real-time (SCHED_FIFO", 0), 0u) << description;
            } else {
                EXPECT_NE(during.policy, SCHED_FIFO);
                EXPECT_TRUE(description.starts_with("nice ") || description.starts_with("normal priority ("))
                    << description;
            }
            EXPECT_TRUE(AvRevertMmThreadCharacteristics(registration));
            EXPECT_EQ(CallingThreadScheduling(), before);
            // Reverting closes the handle, so it no longer names a registration and the
            // description comes back empty.
            EXPECT_EQ(AvDescribeMmThreadScheduling(registration), "");
        });
        worker.join();
    }
}

TEST(AvrtTest, TheHighCategoryRunsAboveTheMediumOne) {
    Watchdog watchdog;
    // Without real time, both categories fall back to the same nice value, leaving no priorities
    // to compare.
    if (!RealTimeAllowed()) GTEST_SKIP() << "this system gives threads no real-time scheduling";
    int priority[2] = {};
    const char16_t* tasks[2] = {u"Audio", u"Pro Audio"};
    for (int i = 0; i < 2; ++i) {
        std::thread worker([&] {
            DWORD index = 0;
            const HANDLE registration = AvSetMmThreadCharacteristicsW(tasks[i], &index);
            priority[i] = CallingThreadScheduling().realtime_priority;
            AvRevertMmThreadCharacteristics(registration);
        });
        worker.join();
    }
    // The scheduler's table gives Audio priority 10 and Pro Audio 20, so the medium category must
    // come out lower.
    EXPECT_LT(priority[0], priority[1]);
}

}  // namespace
