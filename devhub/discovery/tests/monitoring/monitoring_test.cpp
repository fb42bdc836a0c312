// The explorer keeps its records current from the simulated machine's
// notifications: plug, unplug, surprise removal, sleep and resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/devnotify/dbt.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

using namespace testing_support;

namespace {

// Device path fragments handed to FindDevice.
constexpr const char* kWebcam = "vid_1e4e";
constexpr const char* kKeyboard = "vid_1a2c";
constexpr const char* kPhoneAudio = "vid_2f7a&pid_0b22&mi_00";

// Records every change report in order.
class RecordingCallback : public IDevExplorerCallback {
public:
    // Each report is stored in the order it arrives, so tests can compare the whole sequence,
    // including its reset flags.
    void OnDeviceListChanged(BOOL bResetMap) override { calls.push_back(bResetMap); }
    std::vector<BOOL> calls;
};

// A DEV_BROADCAST_DEVICEINTERFACE_W naming a path, as the platform sends it.
class InterfaceEvent {
public:
    // The broadcast ends in a name of variable length. The buffer is the offset of dbcc_name plus
    // the name and its terminator, so a 10-character path adds 22 bytes. Zero-filling the buffer
    // supplies the terminator.
    InterfaceEvent(const GUID& interfaceClass, const std::string& path) {
        const wstring16 name = to_wide(path);
        m_bytes.assign(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(WCHAR), 0);
        auto* data = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(m_bytes.data());
        data->dbcc_size = static_cast<DWORD>(m_bytes.size());
        data->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        data->dbcc_classguid = interfaceClass;
        std::copy(name.begin(), name.end(), data->dbcc_name);
    }
    // The pointer is valid only while this object and its buffer live.
    LPARAM Param() { return reinterpret_cast<LPARAM>(m_bytes.data()); }

private:
    std::vector<BYTE> m_bytes;
};

// The callback is declared before the explorer, so it outlives the explorer that reports to it.
class MonitoringTest : public ::testing::Test {
protected:
    // bMonitorAll chooses whether every interface class is watched, which decides whether HID
    // arrivals are heard.
    void Start(const std::string& world, BOOL bMonitorAll = FALSE) {
        LoadWorld(world);
        ASSERT_EQ(explorer.Initialize(&callback, bMonitorAll), S_OK);
    }
    void TearDown() override { explorer.Uninitialize(); }

    // The message goes straight to the explorer's window, so it has been handled before this
    // returns.
    LRESULT Send(WPARAM wEvent, LPARAM lParam) {
        return SendMessageW(explorer.GetHwnd(), WM_DEVICECHANGE, wEvent, lParam);
    }
    // lId must name a stored record, because its hDevNotify is read without a null check.
    LRESULT SendHandleEvent(WPARAM wEvent, LONG lId) {
        DEV_BROADCAST_HANDLE data{};
        data.dbch_size = sizeof(data);
        data.dbch_devicetype = DBT_DEVTYP_HANDLE;
        data.dbch_hdevnotify = CDevExplorerTestPeer::Store(explorer).devices.FindById(lId)->hDevNotify;
        return Send(wEvent, reinterpret_cast<LPARAM>(&data));
    }

    LogCapture log;
    RecordingCallback callback;
    CDevExplorer explorer;
};

// The new ID is above every earlier one, and exactly one report with FALSE arrives, meaning no
// reset is asked for.
TEST_F(MonitoringTest, PluggingACameraAddsOneRecordAndReportsIt) {
    Start("device mx7700-camera\ndevice webcam unplugged\n");
    const std::vector<LONG> before = ListIds(explorer);
    RunSim("plug webcam");
    const LONG lWebcam = FindDevice(explorer, kWebcam);
    ASSERT_NE(lWebcam, 0);
    EXPECT_GT(lWebcam, *std::max_element(before.begin(), before.end()));
    EXPECT_EQ(Info(explorer, lWebcam).lDeviceType, RKDM_DEV_TYPE_VIDEO_CAPTURE);
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
    // A handle is registered for the new record so that later handle events can find it.
    EXPECT_NE(CDevExplorerTestPeer::Store(explorer).devices.FindById(lWebcam)->hDevNotify, nullptr);
}

TEST_F(MonitoringTest, SpeakerphoneArrivalGivesCaptureAndRenderRecords) {
    Start("device mx7700-speakerphone unplugged\n");
    RunSim("plug speakerphone");
    EXPECT_NE(FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE), 0);
    EXPECT_NE(FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER), 0);
    EXPECT_EQ(FindDevice(explorer, "vid_2f7a&pid_0b22&mi_03"), 0);  // HID only with every class watched
}

// hid.depth=2 puts both camera functions under one parent. Unplugging the webcam leaves that group
// with its two children.
TEST_F(MonitoringTest, UnplugHidesThenRemovesAndReportsOnce) {
    Start("device mx7700-camera hid.depth=2\ndevice webcam\n");
    const LONG lCameraParent = Info(explorer, FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00")).lParentId;
    RunSim("unplug webcam");
    EXPECT_EQ(FindDevice(explorer, kWebcam), 0);
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
    EXPECT_EQ(Children(explorer, lCameraParent).size(), 2u);  // the camera's group is untouched
}

TEST_F(MonitoringTest, SurpriseRemovalRemovesTheRecordAndItsEmptyParent) {
    Start("device webcam\ndevice keyboard\n");
    const LONG lParent = Info(explorer, FindDevice(explorer, kWebcam)).lParentId;
    RunSim("vanish webcam");
    EXPECT_EQ(FindDevice(explorer, kWebcam), 0);
    EXPECT_EQ(Children(explorer, lParent), std::vector<LONG>{-1});  // the parent record is gone
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
}

// The path is read before the pending removal hides the record, because FindDevice no longer
// returns it after that. The removal is not reported. An arrival with the same path gives back the
// old ID and reports once.
TEST_F(MonitoringTest, RemovePendingHidesTheRecordUntilItComesBack) {
    Start("device webcam\n");
    const LONG lWebcam = FindDevice(explorer, kWebcam);
    const std::string path = Utf8(Info(explorer, lWebcam).szDevicePath);
    EXPECT_EQ(SendHandleEvent(DBT_DEVICEREMOVEPENDING, lWebcam), TRUE);
    EXPECT_EQ(FindDevice(explorer, kWebcam), 0);
    EXPECT_TRUE(callback.calls.empty());

    InterfaceEvent arrival(KSCATEGORY_CAPTURE, path);
    EXPECT_EQ(Send(DBT_DEVICEARRIVAL, arrival.Param()), TRUE);
    EXPECT_EQ(FindDevice(explorer, kWebcam), lWebcam);
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
}

TEST_F(MonitoringTest, RemovePendingThenCompleteReportsOnlyTheRemoval) {
    Start("device webcam\n");
    const LONG lWebcam = FindDevice(explorer, kWebcam);
    // The handle is saved first so that the complete event names the very handle the record was
    // registered with.
    const HDEVNOTIFY hNotify = CDevExplorerTestPeer::Store(explorer).devices.FindById(lWebcam)->hDevNotify;
    SendHandleEvent(DBT_DEVICEREMOVEPENDING, lWebcam);
    DEV_BROADCAST_HANDLE data{};
    data.dbch_size = sizeof(data);
    data.dbch_devicetype = DBT_DEVTYP_HANDLE;
    data.dbch_hdevnotify = hNotify;
    Send(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&data));
    // The record is gone from the store, not just hidden, and only one report arrives for the
    // pending-then-complete pair.
    EXPECT_EQ(CDevExplorerTestPeer::Store(explorer).devices.FindById(lWebcam), nullptr);
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
}

// The path is sent upper-case twice. Neither arrival adds a record or a report, so matching on the
// path ignores case and repeats are dropped.
TEST_F(MonitoringTest, RepeatedArrivalOfARecordedInterfaceAddsNothing) {
    Start("device keyboard\n", TRUE);
    const RKDeviceInfoRecord info = Info(explorer, FindDevice(explorer, kKeyboard));
    const std::string path = to_utf8(wstr_upper(info.szDevicePath));
    InterfaceEvent arrival(GUID_DEVINTERFACE_HID, path);  // same path, other case
    Send(DBT_DEVICEARRIVAL, arrival.Param());
    Send(DBT_DEVICEARRIVAL, arrival.Param());
    EXPECT_EQ(ListIds(explorer).size(), 1u);
    EXPECT_TRUE(callback.calls.empty());
}

// A removal of the interface class takes out only the record with that path; the camera stays.
TEST_F(MonitoringTest, InterfaceClassRemovalRemovesTheRecordItNames) {
    Start("device webcam\ndevice mx7700-camera\n");
    const std::string path = Utf8(Info(explorer, FindDevice(explorer, kWebcam)).szDevicePath);
    InterfaceEvent removal(KSCATEGORY_CAPTURE, path);
    EXPECT_EQ(Send(DBT_DEVICEREMOVECOMPLETE, removal.Param()), TRUE);
    EXPECT_EQ(FindDevice(explorer, kWebcam), 0);
    EXPECT_NE(FindDevice(explorer, "vid_2f7a"), 0);
    EXPECT_EQ(callback.calls, std::vector<BOOL>{FALSE});
}

// Each round stops the explorer, clears earlier reports and starts a fresh world with the keyboard
// unplugged. The plug is heard, and reported once, only when every class is watched.
TEST_F(MonitoringTest, HidArrivesOnlyWhenEveryClassIsWatched) {
    for (BOOL bMonitorAll : {FALSE, TRUE}) {
        SCOPED_TRACE(bMonitorAll);
        callback.calls.clear();
        explorer.Uninitialize();
        Start("device keyboard unplugged\n", bMonitorAll);
        RunSim("plug keyboard");
        const LONG lKeyboard = FindDevice(explorer, kKeyboard);
        EXPECT_EQ(lKeyboard != 0, bMonitorAll != FALSE);
        if (lKeyboard) {
            EXPECT_EQ(Info(explorer, lKeyboard).lDeviceType, RKDM_DEV_TYPE_HID);
        }
        EXPECT_EQ(callback.calls.size(), bMonitorAll ? 1u : 0u);
    }
}

// Unplugging and plugging the webcam gives it a high ID first. After sleep and resume the three
// devices are numbered from 1 again, and the last report asks the client to reset its map.
TEST_F(MonitoringTest, ResumeRenumbersFromOneAndAsksForAReset) {
    Start("device mx7700-camera\ndevice webcam\n");
    RunSim("unplug webcam");
    RunSim("plug webcam");  // the webcam now has a high ID
    callback.calls.clear();
    RunSim("sleep");
    RunSim("resume");
    const std::vector<LONG> ids = ListIds(explorer);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), 1);
    EXPECT_LE(*std::max_element(ids.begin(), ids.end()), 5);  // three devices and two parents
    ASSERT_FALSE(callback.calls.empty());
    EXPECT_EQ(callback.calls.back(), TRUE);
}

// A query to suspend is answered TRUE and the suspend itself FALSE. Neither one reports a change.
TEST_F(MonitoringTest, PowerQueriesAreAnswered) {
    Start("device webcam\n");
    EXPECT_EQ(SendMessageW(explorer.GetHwnd(), WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
    EXPECT_EQ(SendMessageW(explorer.GetHwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0), FALSE);
    EXPECT_TRUE(callback.calls.empty());
}

// Once stopped, the window handle is null and the plug is not heard. The record made at start is
// kept.
TEST_F(MonitoringTest, UninitializeStopsNotificationsAndKeepsRecords) {
    Start("device webcam\ndevice mx7700-camera unplugged\n");
    explorer.Uninitialize();
    EXPECT_EQ(explorer.GetHwnd(), nullptr);
    RunSim("plug camera");
    EXPECT_EQ(ListIds(explorer).size(), 1u);
    EXPECT_TRUE(callback.calls.empty());
}

struct HiddenFunctionCase {
    const char* name;
    const char* world;
    BOOL bMonitorAll;  // HID arrivals are heard only with every class watched
    const char* device;
    const char* hiddenPath;
    const char* visiblePath;  // a sibling that must come back, or null
};

// Lets gtest print a failing row by its name.
void PrintTo(const HiddenFunctionCase& c, std::ostream* os) { *os << c.name; }

class HiddenFunctionTest : public MonitoringTest, public ::testing::WithParamInterface<HiddenFunctionCase> {};

// "PelloraNoEnum" hides a function when it arrives as well as at start.
TEST_P(HiddenFunctionTest, StaysHiddenWhenItsDeviceIsPluggedAgain) {
    // The device is unplugged and plugged again, so the hiding is tested on arrival as well as at
    // start.
    const HiddenFunctionCase& c = GetParam();
    Start(c.world, c.bMonitorAll);
    ASSERT_EQ(FindDevice(explorer, c.hiddenPath), 0);
    RunSim(std::string("unplug ") + c.device);
    RunSim(std::string("plug ") + c.device);
    EXPECT_EQ(FindDevice(explorer, c.hiddenPath), 0);
    if (c.visiblePath != nullptr) {
        EXPECT_NE(FindDevice(explorer, c.visiblePath), 0);
    }
    // The log line shows that the arrival path itself saw PelloraNoEnum and stopped.
    EXPECT_TRUE(log.Contains("OnDeviceChange: PelloraNoEnum Flag Set! Exiting...")) << log.Text();
}

// Both camera rows watch every class, because in each of them either the hidden function or the
// sibling that must come back is a HID function. The speakerphone and webcam rows have no sibling
// to check.
INSTANTIATE_TEST_SUITE_P(
    Functions, HiddenFunctionTest,
    ::testing::Values(HiddenFunctionCase{"CameraVideo", "device mx7700-camera video.noenum=1\n", TRUE, "camera",
                                         "vid_2f7a&pid_0b21&mi_00", "vid_2f7a&pid_0b21&mi_03"},
                      HiddenFunctionCase{"CameraHid", "device mx7700-camera hid.noenum=1\n", TRUE, "camera",
                                         "vid_2f7a&pid_0b21&mi_03", "vid_2f7a&pid_0b21&mi_00"},
                      HiddenFunctionCase{"SpeakerphoneAudio", "device mx7700-speakerphone audio.noenum=1\n", FALSE,
                                         "speakerphone", "vid_2f7a&pid_0b22&mi_00", nullptr},
                      HiddenFunctionCase{"Webcam", "device webcam noenum=1\ndevice keyboard\n", FALSE, "webcam",
                                         kWebcam, nullptr}),
    [](const ::testing::TestParamInfo<HiddenFunctionCase>& info) { return std::string(info.param.name); });

}  // namespace
