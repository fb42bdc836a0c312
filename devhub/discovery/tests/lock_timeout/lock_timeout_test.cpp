// Every operation of the explorer gives up when another thread holds the
// device-lists lock too long: it logs, answers a failure and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/devnotify/dbt.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

using namespace testing_support;

namespace {

// Upper bound on every wait in the helper thread, so a broken test fails instead of hanging.
constexpr DWORD kWatchdogMs = 10000;
// Replaces the production wait, so each locked operation gives up after 50 ms instead of 5 s.
constexpr DWORD kShortLockWaitMs = 50;

// Holds a mutex on its own thread until released.
class LockHolder {
public:
    // Both events are manual-reset and start unsignalled. The constructor returns only once the
    // thread owns the mutex, so the operation under test is sure to find the lock taken.
    explicit LockHolder(HANDLE hMutex)
        : m_hHeld(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_hRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // The release must happen on the same thread that waited for the mutex, because a Win32
        // mutex belongs to the thread that acquired it. That is why a whole thread is kept just to
        // hold it.
        m_thread = std::thread([this, hMutex] {
            WaitForSingleObject(hMutex, INFINITE);
            SetEvent(m_hHeld);
            // Even if the release event is never set, the lock is let go after the watchdog time.
            WaitForSingleObject(m_hRelease, kWatchdogMs);
            ReleaseMutex(hMutex);
        });
        EXPECT_EQ(WaitForSingleObject(m_hHeld, kWatchdogMs), WAIT_OBJECT_0);
    }
    // The thread is joined before the handles are closed, so the thread never waits on a closed
    // event.
    ~LockHolder() {
        SetEvent(m_hRelease);
        m_thread.join();
        CloseHandle(m_hHeld);
        CloseHandle(m_hRelease);
    }

private:
    HANDLE m_hHeld;
    HANDLE m_hRelease;
    std::thread m_thread;
};

// The fixture saves the webcam's ID and the full list before each test, so every test can show
// that a dropped operation changed nothing.
class LockTimeoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadWorld("device mx7700-camera\ndevice webcam\n");
        ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
        lWebcam = FindDevice(explorer, "vid_1e4e");
        before = ListIds(explorer);
    }
    void TearDown() override { explorer.Uninitialize(); }

    LogCapture log;
    CDevExplorer explorer;
    LONG lWebcam = 0;
    std::vector<LONG> before;
};

// Locked tests lower this wait through the test peer, so this test is the one that checks the real
// value.
TEST_F(LockTimeoutTest, ProductionWaitIsFiveSeconds) {
    EXPECT_EQ(CDevExplorerTestPeer::LockTimeout(explorer), 5000u);
}

struct TimeoutCase {
    const char* name;
    std::function<HRESULT(CDevExplorer&, LONG lWebcam)> operation;
    HRESULT hrExpected;
    const char* message;
};

class LockedOperationTest : public LockTimeoutTest, public ::testing::WithParamInterface<TimeoutCase> {};

// The holder is destroyed at the closing brace, so the log and list checks after it run with the
// lock free.
TEST_P(LockedOperationTest, IsDroppedAndLogged) {
    const TimeoutCase& c = GetParam();
    CDevExplorerTestPeer::SetLockTimeout(explorer, kShortLockWaitMs);
    {
        LockHolder holder(CDevExplorerTestPeer::Lock(explorer));
        EXPECT_EQ(c.operation(explorer, lWebcam), c.hrExpected);
    }
    EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    EXPECT_EQ(ListIds(explorer), before);
}

// EnumerateLUIDs is called with room for 8 IDs. The helper passes on the failure result only when
// the call left the count at 0, and otherwise reports S_OK.
HRESULT Enumerate(CDevExplorer& explorer, LONG) {
    LONG ids[8];
    DWORD dwCount = 8;
    DWORD dwNeeded = 0;
    const HRESULT hr = explorer.EnumerateLUIDs(0, &dwCount, ids, &dwNeeded);
    return dwCount == 0 ? hr : S_OK;
}

// lId must name a stored record, because its notification handle is read straight from the store.
// SendMessageW delivers the event right away, and its result is cast so it can be compared with
// the HRESULT column.
HRESULT RemoveByHandle(CDevExplorer& explorer, LONG lId, WPARAM wEvent) {
    DEV_BROADCAST_HANDLE data{};
    data.dbch_size = sizeof(data);
    data.dbch_devicetype = DBT_DEVTYP_HANDLE;
    data.dbch_hdevnotify = CDevExplorerTestPeer::Store(explorer).devices.FindById(lId)->hDevNotify;
    return static_cast<HRESULT>(
        SendMessageW(explorer.GetHwnd(), WM_DEVICECHANGE, wEvent, reinterpret_cast<LPARAM>(&data)));
}

// Both removal rows expect TRUE: the window procedure still answers the message even though the
// notification is ignored. Each row's log line names the operation that gave up.
INSTANTIATE_TEST_SUITE_P(
    Operations, LockedOperationTest,
    ::testing::Values(
        TimeoutCase{"Refresh", [](CDevExplorer& e, LONG) { return e.Refresh(-1); }, E_FAIL,
                    "Refresh: Failed to get mutex! Exiting..."},
        TimeoutCase{"EnumerateLUIDs", Enumerate, E_FAIL, "EnumerateLUIDs: Failed to get mutex! Exiting..."},
        TimeoutCase{"GetLUIDInfo",
                    [](CDevExplorer& e, LONG lId) {
                        RKDeviceInfoRecord info;
                        return e.GetLUIDInfo(lId, &info);
                    },
                    E_FAIL, "GetDeviceExclusions: Failed to get mutex! Exiting..."},
        TimeoutCase{"GetDeviceExclusions",
                    [](CDevExplorer& e, LONG lId) {
                        LONG ids[4];
                        DWORD dwCount = 4, dwNeeded = 0;
                        return e.GetDeviceExclusions(lId, &dwCount, ids, &dwNeeded);
                    },
                    E_FAIL, "GetDeviceExclusions: Failed to get mutex! Exiting..."},
        TimeoutCase{"GetChildren",
                    [](CDevExplorer& e, LONG) {
                        LONG ids[4];
                        DWORD dwCount = 4, dwNeeded = 0;
                        return e.GetChildren(1, &dwCount, ids, &dwNeeded);  // the lock comes before the look-up
                    },
                    E_FAIL, "GetChildren: Failed to get mutex! Exiting..."},
        TimeoutCase{"RemoveComplete",
                    [](CDevExplorer& e, LONG lId) { return RemoveByHandle(e, lId, DBT_DEVICEREMOVECOMPLETE); }, TRUE,
                    "OnDeviceChange: Failed to get mutex. Ignoring DBT_DEVICEREMOVECOMPLETE notification"},
        TimeoutCase{"RemovePending",
                    [](CDevExplorer& e, LONG lId) { return RemoveByHandle(e, lId, DBT_DEVICEREMOVEPENDING); }, TRUE,
                    "OnDeviceChange: Failed to get mutex. Ignoring DBT_DEVICEREMOVEPENDING notification"}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

// The webcam is unplugged while the explorer is stopped, so it starts out absent. Its arrival then
// comes in while the holder keeps the lock, and the count afterwards shows it was not added.
TEST_F(LockTimeoutTest, ArrivalIsDroppedWhileTheLockIsHeld) {
    explorer.Uninitialize();
    RunSim("unplug webcam");
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    const size_t devicesBefore = ListIds(explorer).size();
    CDevExplorerTestPeer::SetLockTimeout(explorer, kShortLockWaitMs);
    {
        LockHolder holder(CDevExplorerTestPeer::Lock(explorer));
        RunSim("plug webcam");
    }
    EXPECT_TRUE(log.Contains("OnDeviceChange: Failed to get mutex for add device... Giving up!"));
    EXPECT_EQ(ListIds(explorer).size(), devicesBefore);
}

// The test marks the record as pending removal, which makes GetLUIDInfo fail. A separate thread
// then tries the lock with a zero wait. The check has to run on another thread because a Win32
// mutex lets its owning thread take it again, so trying from this thread would succeed even if the
// lock had been left held.
TEST_F(LockTimeoutTest, GetLUIDInfoOfAHiddenRecordLeavesTheLockFree) {
    CDevExplorerTestPeer::Store(explorer).devices.FindById(lWebcam)->bRemovePending = true;
    RKDeviceInfoRecord info;
    EXPECT_EQ(explorer.GetLUIDInfo(lWebcam, &info), E_FAIL);
    DWORD dwWait = WAIT_FAILED;
    std::thread other([&] {
        dwWait = WaitForSingleObject(CDevExplorerTestPeer::Lock(explorer), 0);
        if (dwWait == WAIT_OBJECT_0) ReleaseMutex(CDevExplorerTestPeer::Lock(explorer));
    });
    other.join();
    EXPECT_EQ(dwWait, WAIT_OBJECT_0);
}

}  // namespace
