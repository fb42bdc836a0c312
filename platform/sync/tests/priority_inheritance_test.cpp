// The locks a real-time thread shares with ordinary ones lend the waiter's
// priority to the holder, so a busy machine cannot keep the waiter waiting
// behind a holder it never lets run.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/sync/wait_lock.h"
#include "testing/watchdog.h"

namespace {

// The kernel's priority of a thread of this process (field 18 of its stat):
// negative for a thread running in real time, lent priority included.
long KernelPriority(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // after the name
    std::string field;
    for (int i = 3; i < 18 && fields >> field;) ++i;
    long priority = 0;
    fields >> priority;
    return priority;
}

TEST(PriorityInheritanceTest, TheWaitLockLendsARealTimeWaitersPriorityToItsHolder) {
    Watchdog watchdog(std::chrono::seconds(20), "priority inheritance");
    std::mutex& lock = platform::sync::WaitMutex();
    std::atomic<pid_t> holder{0};
    std::atomic<bool> release{false};
    std::thread holding([&] {
        std::lock_guard held(lock);
        holder = gettid();
        while (!release) std::this_thread::yield();
    });
    while (!holder) std::this_thread::yield();
    ASSERT_GE(KernelPriority(holder), 0);  // an ordinary thread

    std::atomic<bool> tried{false}, realtime{false};
    std::thread waiting([&] {
        sched_param param{};
        param.sched_priority = 10;
        realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        tried = true;
        if (realtime) std::lock_guard waited(lock);
    });
    while (!tried) std::this_thread::yield();
    bool lent = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (realtime && !lent && std::chrono::steady_clock::now() < give_up) {
        lent = KernelPriority(holder) < 0;
        std::this_thread::yield();
    }
    release = true;
    holding.join();
    waiting.join();
    if (!realtime) GTEST_SKIP() << "this system gives threads no real-time scheduling";
    EXPECT_TRUE(lent);
}

}  // namespace
