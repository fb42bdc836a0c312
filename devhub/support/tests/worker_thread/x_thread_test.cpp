// The worker thread object: a body that watches its stop event ends within
// the bound; one that does not is reported as still running, and what it
// uses (the object and its events) stays alive until it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "devhub/support/x_thread.h"
#include "platform/sync/synch.h"
#include "testing/watchdog.h"

namespace {

// What a test body reports and waits on.
struct BodyState {
    HANDLE hEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> nRuns{0};
    std::atomic<bool> bSawStop{false};
    ~BodyState() {
        CloseHandle(hEntered);
        CloseHandle(hRelease);
        CloseHandle(hFinished);
    }
};

// Runs until its stop event is signalled.
DWORD WatchingBody(CXThread* pThread, CXThread*, void* pUser) {
    auto* pState = static_cast<BodyState*>(pUser);
    ++pState->nRuns;
    SetEvent(pState->hEntered);
    pState->bSawStop = WaitForSingleObject(pThread->GetStopEvent(), 10000) == WAIT_OBJECT_0;
    return 0;
}

// Ignores the stop event until the test lets it go, then still reads the
// stop event it was given (which must still be there).
DWORD StubbornBody(CXThread* pThread, CXThread*, void* pUser) {
    auto* pState = static_cast<BodyState*>(pUser);
    ++pState->nRuns;
    SetEvent(pState->hEntered);
    WaitForSingleObject(pState->hRelease, 10000);
    pState->bSawStop = WaitForSingleObject(pThread->GetStopEvent(), 0) == WAIT_OBJECT_0;
    SetEvent(pState->hFinished);
    return 0;
}

TEST(WorkerThread, StopsAWatchingBodyWithinTheBound) {
    Watchdog watchdog(std::chrono::seconds(10));
    BodyState state;
    auto pThread = CXThread::Create();
    ASSERT_TRUE(pThread);
    ASSERT_EQ(pThread->Start(&WatchingBody, &state), S_OK);
    ASSERT_EQ(WaitForSingleObject(state.hEntered, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(pThread->IsRunning());
    EXPECT_EQ(pThread->Stop(5000), S_OK);
    EXPECT_TRUE(state.bSawStop);
    EXPECT_FALSE(pThread->IsRunning());
    EXPECT_EQ(pThread->Stop(0), S_OK);  // again: the same answer
    EXPECT_EQ(state.nRuns, 1);
}

TEST(WorkerThread, RefusesASecondStartAndAStartAfterStop) {
    Watchdog watchdog(std::chrono::seconds(10));
    BodyState state;
    auto pThread = CXThread::Create();
    ASSERT_EQ(pThread->Start(&WatchingBody, &state), S_OK);
    EXPECT_EQ(pThread->Start(&WatchingBody, &state), E_FAIL);
    ASSERT_EQ(WaitForSingleObject(state.hEntered, 5000), WAIT_OBJECT_0);  // a stop first would skip the body
    EXPECT_EQ(pThread->Stop(5000), S_OK);
    EXPECT_EQ(pThread->Start(&WatchingBody, &state), E_FAIL);
    EXPECT_EQ(state.nRuns, 1);
    auto pNever = CXThread::Create();
    EXPECT_EQ(pNever->Start(nullptr, &state), E_FAIL);
    EXPECT_EQ(pNever->Stop(0), S_OK);  // never started: nothing to wait for
}

TEST(WorkerThread, AStopBeforeTheBodyRunsKeepsItFromRunning) {
    Watchdog watchdog(std::chrono::seconds(10));
    BodyState state;
    auto pThread = CXThread::Create();
    SetEvent(pThread->GetStopEvent());  // as a Stop racing the new thread would
    ASSERT_EQ(pThread->Start(&WatchingBody, &state), S_OK);
    EXPECT_EQ(pThread->Stop(5000), S_OK);
    EXPECT_EQ(state.nRuns, 0);
}

TEST(WorkerThread, ATimedOutStopIsReportedAndTheThreadKeepsItsObject) {
    Watchdog watchdog(std::chrono::seconds(10));
    BodyState state;
    {
        auto pThread = CXThread::Create();
        ASSERT_EQ(pThread->Start(&StubbornBody, &state), S_OK);
        ASSERT_EQ(WaitForSingleObject(state.hEntered, 5000), WAIT_OBJECT_0);
        EXPECT_EQ(pThread->Stop(50), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        EXPECT_TRUE(pThread->IsRunning());
        EXPECT_EQ(pThread->Stop(0), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
    }  // the owner lets go while the body still runs
    SetEvent(state.hRelease);
    ASSERT_EQ(WaitForSingleObject(state.hFinished, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(state.bSawStop);  // its stop event was still there, and signalled
}

}  // namespace
