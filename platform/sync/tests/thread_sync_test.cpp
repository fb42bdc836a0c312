// Threads, and events and mutexes shared between threads: wake-ups, ownership
// and abandonment.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/sync/synch.h"
#include "testing/watchdog.h"
#include "platform/windows/winuser.h"

namespace {

// A thread that waits for one object and then ends with the wait's result.
struct WaitJob {
    // The object the new thread waits on. It can be an event, a mutex or anything else that can be
    // waited on.
    HANDLE object;
    // Written by the new thread itself, so the test can compare it with the number CreateThread
    // returned.
    DWORD thread_id = 0;
};

// Returning the wait's result makes the thread's exit code show how its wait ended, for example
// WAIT_OBJECT_0 or WAIT_ABANDONED.
DWORD WaitThenReport(LPVOID parameter) {
    auto* job = static_cast<WaitJob*>(parameter);
    job->thread_id = GetCurrentThreadId();
    return WaitForSingleObject(job->object, INFINITE);
}

// The thread returns without releasing the mutex. Once it ends, the mutex counts as abandoned.
DWORD TakeAndKeep(LPVOID mutex) {
    return WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);  // ends while owning it
}

TEST(ThreadTest, HandleIsSignalledWithTheExitCode) {
    Watchdog watchdog;
    // The event is manual-reset and starts unsignalled, so the thread is sure to be blocked while
    // the running-state checks below are made.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitJob job{go};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReport, &job, 0, &id);
    ASSERT_NE(thread, nullptr);

    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // The exit code is WAIT_OBJECT_0 because WaitThenReport returns the result of its wait on the
    // event.
    EXPECT_EQ(code, WAIT_OBJECT_0);
    EXPECT_EQ(job.thread_id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_NE(id, 0u);
    CloseHandle(thread);
    CloseHandle(go);
}

TEST(ThreadTest, IdsDifferBetweenThreads) {
    Watchdog watchdog;
    std::set<DWORD> ids{GetCurrentThreadId()};
    std::vector<HANDLE> threads;
    // The event starts signalled, so each thread's wait returns at once. Only the ids the threads
    // record matter here.
    HANDLE go = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The vector is filled before any thread starts, so the job addresses handed to the threads
    // never move.
    std::vector<WaitJob> jobs(8, WaitJob{go});
    for (auto& job : jobs) threads.push_back(CreateThread(nullptr, 0, WaitThenReport, &job, 0, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE),
              WAIT_OBJECT_0);
    // insert returns false for a repeat, so two threads with the same id fail the test. The main
    // thread's id counts too.
    for (auto& job : jobs) EXPECT_TRUE(ids.insert(job.thread_id).second);
    for (HANDLE thread : threads) CloseHandle(thread);
    CloseHandle(go);
}

TEST(EventWakeTest, AutoResetLetsOneWaiterThroughPerSet) {
    Watchdog watchdog;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WaitJob jobs[2] = {{event}, {event}};
    HANDLE threads[2] = {CreateThread(nullptr, 0, WaitThenReport, &jobs[0], 0, nullptr),
                         CreateThread(nullptr, 0, WaitThenReport, &jobs[1], 0, nullptr)};

    SetEvent(event);
    // The result tells which thread got through first. For example, WAIT_OBJECT_0 + 1 means thread
    // 1, so thread 0 is the one that must still be blocked.
    DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
    ASSERT_LT(first, WAIT_OBJECT_0 + 2);
    // An auto-reset event is used up by the waiter it releases, so the other thread must still
    // time out after 50 ms.
    EXPECT_EQ(WaitForSingleObject(threads[1 - (first - WAIT_OBJECT_0)], 50), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : threads) CloseHandle(thread);
    CloseHandle(event);
}

TEST(EventWakeTest, ManualResetReleasesEveryWaiter) {
    Watchdog watchdog;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<WaitJob> jobs(4, WaitJob{event});
    std::vector<HANDLE> threads;
    for (auto& job : jobs) threads.push_back(CreateThread(nullptr, 0, WaitThenReport, &job, 0, nullptr));
    SetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : threads) CloseHandle(thread);
    CloseHandle(event);
}

TEST(MutexThreadTest, OtherThreadWaitsForTheRelease) {
    Watchdog watchdog;
    // TRUE makes the main thread the owner, so the new thread's wait blocks until the release.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    WaitJob job{mutex};
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReport, &job, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(mutex);
}

TEST(MutexThreadTest, NextOwnerLearnsTheMutexWasAbandoned) {
    Watchdog watchdog;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, TakeAndKeep, mutex, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);

    // The earlier owner ended while holding the mutex. The next wait still takes ownership but
    // reports WAIT_ABANDONED.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
    // A second acquire by the owner adds to the count. That makes two releases succeed and the
    // third fail.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // now simply owned
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(thread);
    CloseHandle(mutex);
}

TEST(MutexThreadTest, WaitForSeveralReportsTheAbandonedIndex) {
    Watchdog watchdog;
    HANDLE idle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // A std::thread's end is seen only through the thread-local life object's destructor, not
    // through RunThread. This covers that path.
    std::thread keeper([mutex] { WaitForSingleObject(mutex, INFINITE); });  // not a CreateThread thread
    keeper.join();

    HANDLE objects[] = {idle, mutex};
    // The result is WAIT_ABANDONED plus the index: the mutex is at index 1, and the auto-reset
    // event is never set.
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, INFINITE), WAIT_ABANDONED + 1);
    ReleaseMutex(mutex);
    CloseHandle(idle);
    CloseHandle(mutex);
}

TEST(MutexThreadTest, WaiterBlockedWhileTheOwnerEndsGetsAbandoned) {
    Watchdog watchdog;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(go, INFINITE);
    });
    WaitForSingleObject(taken, INFINITE);
    // The owner is let go from another thread, so it can end while the main thread may already be
    // blocked on the mutex. That blocked wait must then wake up with WAIT_ABANDONED.
    std::thread releaser([go] { SetEvent(go); });

    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
    owner.join();
    releaser.join();
    ReleaseMutex(mutex);
    for (HANDLE handle : {mutex, taken, go}) CloseHandle(handle);
}

TEST(MutexThreadTest, GuardsACounterAcrossThreads) {
    Watchdog watchdog;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    int counter = 0;  // deliberately not atomic: the mutex is what protects it
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                WaitForSingleObject(mutex, INFINITE);
                ++counter;
                ReleaseMutex(mutex);
            }
        });
    for (auto& worker : workers) worker.join();
    // 4 workers times 500 increments gives 2000. The total only comes out right if no increment is
    // lost between threads.
    EXPECT_EQ(counter, 2000);
    CloseHandle(mutex);
}

}  // namespace
