// The update thread's settling and its bounded, but never unsafe, stop.
#include "devhub/core/device_update_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testing/watchdog.h"
#include "platform/sync/synch.h"

namespace {

// Counts the copies; can hold the update thread inside one until released.
class GatedTarget : public IDeviceUpdateTarget {
public:
    void OnDeviceUpdateDue() override {
        std::unique_lock lock(m_mutex);
        ++m_nCopies;
        m_lastCopy = std::chrono::steady_clock::now();
        m_bInside = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_bHold; });
        // As the core does after taking its lock.
        m_bSawStop = m_pThread != nullptr && m_pThread->StopRequested();
        m_bInside = false;
        m_changed.notify_all();
    }
    void Hold() {
        std::lock_guard lock(m_mutex);
        m_bHold = true;
    }
    void Let() {
        std::lock_guard lock(m_mutex);
        m_bHold = false;
        m_changed.notify_all();
    }
    bool WaitInside() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_bInside; });
    }
    bool WaitCopies(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_nCopies >= n; });
    }
    int Copies() {
        std::lock_guard lock(m_mutex);
        return m_nCopies;
    }
    bool SawStop() {
        std::lock_guard lock(m_mutex);
        return m_bSawStop;
    }
    std::chrono::steady_clock::time_point LastCopy() {
        std::lock_guard lock(m_mutex);
        return m_lastCopy;
    }
    CDeviceUpdateThread* m_pThread = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nCopies = 0;
    bool m_bHold = false;
    bool m_bInside = false;
    bool m_bSawStop = false;
    std::chrono::steady_clock::time_point m_lastCopy;
};

class DeviceUpdateThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        target.m_pThread = &thread;
        ASSERT_EQ(S_OK, thread.CreateResources());
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    GatedTarget target;
    CDeviceUpdateThread thread{&target};
};

TEST_F(DeviceUpdateThreadTest, SignalsBeforeTheStartAreKeptAndSettleIntoOneCopy) {
    thread.SetSettleDelayForTesting(10);
    thread.Signal();
    thread.Signal();
    thread.Signal();
    ASSERT_EQ(S_OK, thread.Start());
    ASSERT_TRUE(target.WaitCopies(1));
    thread.Stop();
    EXPECT_EQ(1, target.Copies());
}

TEST_F(DeviceUpdateThreadTest, EachSettledSeriesCopiesAgain) {
    thread.SetSettleDelayForTesting(10);
    ASSERT_EQ(S_OK, thread.Start());
    thread.Signal();
    ASSERT_TRUE(target.WaitCopies(1));
    thread.Signal();
    ASSERT_TRUE(target.WaitCopies(2));
}

// Changes that keep coming closer together than the settle delay postpone the
// copy each time: it comes once, a whole delay after the last of them.
TEST_F(DeviceUpdateThreadTest, EachSignalRestartsTheSettleDelay) {
    constexpr DWORD kDelayMs = 1500;
    thread.SetSettleDelayForTesting(kDelayMs);
    ASSERT_EQ(S_OK, thread.Start());
    auto lastSignal = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) {  // 2.5 s of changes, 100 ms apart
        lastSignal = std::chrono::steady_clock::now();
        thread.Signal();
        Sleep(100);  // pacing, not synchronisation
    }
    EXPECT_EQ(0, target.Copies());
    ASSERT_TRUE(target.WaitCopies(1));
    EXPECT_GE(target.LastCopy() - lastSignal, std::chrono::milliseconds(kDelayMs - 20));
    EXPECT_EQ(1, target.Copies());
}

TEST_F(DeviceUpdateThreadTest, StopWithAnUpdatePendingEndsWithoutCopying) {
    thread.SetSettleDelayForTesting(60 * 1000);
    ASSERT_EQ(S_OK, thread.Start());
    thread.Signal();
    thread.Stop();
    EXPECT_EQ(0, target.Copies());
    EXPECT_FALSE(thread.IsRunning());
}

// A copy outlasting the stop's 1000 ms bound: Stop goes on waiting rather
// than closing what the thread still uses, and the thread sees the request.
TEST_F(DeviceUpdateThreadTest, StopOutlastingItsBoundStillWaitsForTheRunningCopy) {
    thread.SetSettleDelayForTesting(10);
    target.Hold();
    ASSERT_EQ(S_OK, thread.Start());
    thread.Signal();
    ASSERT_TRUE(target.WaitInside());
    std::atomic<bool> bStopped{false};
    std::thread stopper([&] {
        thread.Stop();
        bStopped = true;
    });
    Sleep(CDeviceUpdateThread::kStopWaitMs + 200);  // past the bound, not as synchronisation
    EXPECT_FALSE(bStopped.load());
    target.Let();
    stopper.join();
    EXPECT_TRUE(target.SawStop());
    EXPECT_FALSE(thread.IsRunning());
}

}  // namespace
