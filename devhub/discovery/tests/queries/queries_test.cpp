// The explorer's list queries: counts, "buffer too small" answers, type and
// pointer checks, and records hidden while their removal is pending.
#include <gtest/gtest.h>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"

using namespace testing_support;

namespace {

// Each test gets a fresh explorer over the world that SetUp loads. The ids buffer of 16 slots and
// the dwCount and dwNeeded outputs are shared fields, so every test sets dwCount to the capacity
// it wants before each call, because the explorer overwrites it.
class QueriesTest : public ::testing::Test {
protected:
    // The camera's video and HID functions and the webcam: three devices.
    void SetUp() override {
        LoadWorld("device mx7700-camera hid.customtype=4 hid.depth=2\ndevice webcam\n");
        // Initialize is called with a null callback and FALSE; ASSERT_EQ stops the test here,
        // since no query below means anything on an explorer that failed to start.
        ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    }
    void TearDown() override { explorer.Uninitialize(); }

    // Sets the flag straight on the explorer's stored record through the test peer, so a record
    // can be hidden without a real removal. An ASSERT inside a void helper only returns from the
    // helper, so the calling test goes on even if the ID was not found.
    void MarkRemovePending(LONG lId) {
        FullLUIDListMember* pRecord = CDevExplorerTestPeer::Store(explorer).devices.FindById(lId);
        ASSERT_NE(pRecord, nullptr);
        pRecord->bRemovePending = true;
    }

    LogCapture log;
    CDevExplorer explorer;
    LONG ids[16] = {};
    DWORD dwCount = 0;
    DWORD dwNeeded = 0;
};

// With capacity 0 the call answers RKDM_BUFFER_TOO_SMALL, puts the full count of 3 in dwNeeded and
// clears dwCount to 0. A second call with capacity exactly 3 succeeds and fills both counts.
TEST_F(QueriesTest, TooSmallBufferAnswers122WithTheNeededCount) {
    dwCount = 0;
    EXPECT_EQ(explorer.EnumerateLUIDs(RKDM_DEV_TYPE_ALL, &dwCount, ids, &dwNeeded), RKDM_BUFFER_TOO_SMALL);
    EXPECT_EQ(dwNeeded, 3u);
    EXPECT_EQ(dwCount, 0u);

    dwCount = 3;
    ASSERT_EQ(explorer.EnumerateLUIDs(RKDM_DEV_TYPE_ALL, &dwCount, ids, &dwNeeded), S_OK);
    EXPECT_EQ(dwCount, 3u);
    EXPECT_EQ(dwNeeded, 3u);
    EXPECT_GT(ids[0], ids[1]);  // newest first
    EXPECT_GT(ids[1], ids[2]);
}

TEST_F(QueriesTest, NoDevicesAnswersSuccessWithNone) {
    // Reloading an empty world and refreshing with -1 drops all three records. An empty list is
    // plain success, not "buffer too small", even though the capacity given is 0.
    LoadWorld("");
    ASSERT_EQ(explorer.Refresh(-1), S_OK);
    dwCount = 0;
    EXPECT_EQ(explorer.EnumerateLUIDs(RKDM_DEV_TYPE_ALL, &dwCount, ids, &dwNeeded), S_OK);
    EXPECT_EQ(dwCount, 0u);
}

// The table shows that 9, 1000 and 1101 are refused while -1, 1001, 1100 and the HID type are
// accepted. Refused and accepted types alike leave dwCount at 0.
TEST_F(QueriesTest, TypeArgumentIsChecked) {
    const struct {
        LONG lType;
        HRESULT hr;
    } cases[] = {{9, E_INVALIDARG},  {1000, E_INVALIDARG}, {1101, E_INVALIDARG}, {-1, S_OK},
                 {1001, S_OK},       {1100, S_OK},         {RKDM_DEV_TYPE_HID, S_OK}};
    for (const auto& c : cases) {
        // Tags any failure with the type being tried, since all cases share one loop.
        SCOPED_TRACE(c.lType);
        dwCount = 16;
        EXPECT_EQ(explorer.EnumerateLUIDs(c.lType, &dwCount, ids, &dwNeeded), c.hr);
        EXPECT_EQ(dwCount, 0u);  // none of these types is present
    }
    EXPECT_TRUE(log.Contains("EnumerateLUIDs: Invalid Device Type! Exiting..."));
}

TEST_F(QueriesTest, NullPointersAreRefused) {
    dwCount = 16;
    // Each of the three out pointers, when null, gives E_POINTER on its own. GetLUIDInfo is the
    // odd one out: a null record pointer answers E_FAIL and is not checked for a log line.
    EXPECT_EQ(explorer.EnumerateLUIDs(0, &dwCount, nullptr, &dwNeeded), E_POINTER);
    EXPECT_EQ(explorer.EnumerateLUIDs(0, nullptr, ids, &dwNeeded), E_POINTER);
    EXPECT_EQ(explorer.EnumerateLUIDs(0, &dwCount, ids, nullptr), E_POINTER);
    EXPECT_EQ(explorer.GetDeviceExclusions(1, &dwCount, nullptr, &dwNeeded), E_POINTER);
    EXPECT_EQ(explorer.GetChildren(1, nullptr, ids, &dwNeeded), E_POINTER);
    EXPECT_EQ(explorer.GetLUIDInfo(1, nullptr), E_FAIL);
    EXPECT_TRUE(log.Contains("EnumerateLUIDs: Invalid pointer(s)! Exiting..."));
    EXPECT_TRUE(log.Contains("GetDeviceExclusions: Invalid pointer(s)! Exiting..."));
    EXPECT_TRUE(log.Contains("GetChildren: Invalid pointer(s)! Exiting..."));
}

// The parent ID is read before the video function is marked, because GetLUIDInfo refuses the
// record once it is pending. After marking, the list drops from 3 to 2 and the record's info and
// exclusions are refused. The HID function no longer lists it as an exclusion, the shared parent
// reports 1 child instead of 2, and the webcam is untouched.
TEST_F(QueriesTest, RemovePendingRecordIsHiddenFromEveryQuery) {
    const LONG lWebcam = FindDevice(explorer, "vid_1e4e");
    const LONG lVideo = FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00");
    const LONG lParent = Info(explorer, lVideo).lParentId;
    MarkRemovePending(lVideo);

    EXPECT_EQ(ListIds(explorer).size(), 2u);
    RKDeviceInfoRecord info{};
    EXPECT_EQ(explorer.GetLUIDInfo(lVideo, &info), E_FAIL);
    dwCount = 16;
    EXPECT_EQ(explorer.GetDeviceExclusions(lVideo, &dwCount, ids, &dwNeeded), E_INVALIDARG);
    // mi_03 is the camera's other interface, which normally excludes the video function.
    EXPECT_EQ(Exclusions(explorer, FindDevice(explorer, "vid_2f7a&pid_0b21&mi_03")), std::vector<LONG>{});
    EXPECT_EQ(Children(explorer, lParent).size(), 1u);
    EXPECT_NE(Info(explorer, lWebcam).lDeviceId, 0);
}

// A null buffer with capacity 0 is not treated as a pointer fault: the size check comes first and
// answers too-small with the 1 excluding device. An ID that matches no record, 9999, gives
// E_INVALIDARG and the "Invalid LUID" log line.
TEST_F(QueriesTest, ExclusionsAnswer122WhenTheBufferIsTooSmall) {
    const LONG lVideo = FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00");
    dwCount = 0;
    EXPECT_EQ(explorer.GetDeviceExclusions(lVideo, &dwCount, nullptr, &dwNeeded), RKDM_BUFFER_TOO_SMALL);
    EXPECT_EQ(dwNeeded, 1u);
    EXPECT_EQ(dwCount, 0u);
    dwCount = 16;
    EXPECT_EQ(explorer.GetDeviceExclusions(9999, &dwCount, ids, &dwNeeded), E_INVALIDARG);
    EXPECT_TRUE(log.Contains("GetDeviceExclusions: Invalid LUID! Exiting..."));
}

// Parent 0 answers success with no children. The video function is itself a device, not a parent,
// and is refused with E_INVALIDARG. Its real parent has the two camera functions, so capacity 1
// gives too-small with dwNeeded 2 and dwCount cleared.
TEST_F(QueriesTest, ChildrenOfNoParentOfADeviceAndOfATooSmallBuffer) {
    const LONG lVideo = FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00");
    dwCount = 16;
    EXPECT_EQ(explorer.GetChildren(0, &dwCount, ids, &dwNeeded), S_OK);
    EXPECT_EQ(dwCount, 0u);
    dwCount = 16;
    EXPECT_EQ(explorer.GetChildren(lVideo, &dwCount, ids, &dwNeeded), E_INVALIDARG);
    dwCount = 1;
    EXPECT_EQ(explorer.GetChildren(Info(explorer, lVideo).lParentId, &dwCount, ids, &dwNeeded),
              RKDM_BUFFER_TOO_SMALL);
    EXPECT_EQ(dwNeeded, 2u);
    EXPECT_EQ(dwCount, 0u);
    EXPECT_TRUE(log.Contains("GetChildren: Buffer too small! Exiting..."));
}

TEST_F(QueriesTest, InfoRecordCarriesTheRecordsFields) {
    const LONG lVideo = FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00");
    const RKDeviceInfoRecord info = Info(explorer, lVideo);
    EXPECT_EQ(info.lDeviceId, lVideo);
    EXPECT_EQ(info.lReserved, 0);
    EXPECT_EQ(info.lDeviceType, RKDM_DEV_TYPE_VIDEO_CAPTURE);
    EXPECT_EQ(info.lIsMakersDevice, 1);
    EXPECT_EQ(Utf8(info.szFriendlyName), "Auditron MX7700 Camera");
    // rfind with start position 0 is a starts-with test: the path must begin with the USB
    // interface prefix.
    EXPECT_EQ(Utf8(info.szDevicePath).rfind("\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#", 0), 0u);
}

}  // namespace
