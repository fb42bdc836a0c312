// The service helper publishes the explorer's devices as a device list image
// and rebuilds it on every change the simulated machine reports.
#include <gtest/gtest.h>

#include "devhub/discovery/rk_service_helper.h"
#include "devhub/discovery/tests/service_helper/image_reader.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

using namespace testing_support;

namespace {

// Stands in for the core device manager: records every published image.
class CoreStandIn : public IRKSericeHelperCallback {
public:
    HRESULT Reserved0() override { return S_OK; }
    HRESULT Reserved1() override { return S_OK; }
    // Records each published image as its list of record IDs, using {-1} for a null image. It also
    // keeps the reset flag and the calling thread, so tests can check where the callback ran.
    HRESULT OnSharedMemoryChanged(void* pImage, BOOL bResetMap) override {
        changes.push_back({pImage ? ImageIds(pImage) : std::vector<LONG>{-1}, bResetMap, GetCurrentThreadId()});
        return S_OK;
    }
    struct Change {
        std::vector<LONG> ids;
        BOOL bResetMap;
        DWORD dwThread;
    };
    std::vector<Change> changes;
};

// The helper is allocated with new and handed back through Release in TearDown; it is never
// deleted directly.
class ServiceHelperTest : public ::testing::Test {
protected:
    // Loads the world before Initialize, so the helper's first image already reflects it.
    // bMonitorAll is passed through unchanged.
    void Start(const std::string& world, BOOL bMonitorAll = FALSE) {
        LoadWorld(world);
        ASSERT_EQ(helper->Initialize(&core, bMonitorAll), S_OK);
    }
    void TearDown() override { helper->Release(); }

    // Fetches the current image and gives it back at once, returning the pointer only for reading.
    // ReleasingTheCurrentImageKeepsIt shows that the current image stays readable after this
    // release.
    void* Image() {
        void* pImage = nullptr;
        EXPECT_EQ(helper->GetSharedMemory(&pImage), S_OK);
        helper->ReleaseSharedMemory(pImage);
        return pImage;
    }

    LogCapture log;
    CoreStandIn core;
    CRKServiceHelper* helper = new CRKServiceHelper;
};

// Two world devices give three records: the camera's video and HID functions plus the webcam. So
// the byte size is 3 × 1664, and the IDs appear in the same newest-first order as ListIds.
TEST_F(ServiceHelperTest, ImageHoldsVersionSizeAndRecordsNewestFirst) {
    Start("device mx7700-camera\ndevice webcam\n");
    const void* pImage = Image();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(ImageVersion(pImage), 1);
    EXPECT_EQ(ImageByteSize(pImage), 3 * 1664);
    EXPECT_EQ(ImageIds(pImage), ListIds(helper->Explorer()));
}

// The layout is: ID at 0, a zero LONG at 4, parent at 8, type at 12, a zero LONG at 16, then three
// strings 520 bytes apart at 20, 540 and 1060. The exclusion slots start at 1580, another copy of
// the other ID sits at 1620, and 1660 holds 1.
TEST_F(ServiceHelperTest, RecordFieldsSitAtTheirOffsets) {
    Start("device mx7700-camera hid.customtype=4 hid.depth=2\n");
    const void* pImage = Image();
    CDevExplorer& explorer = helper->Explorer();
    const std::vector<LONG> ids = ImageIds(pImage);
    ASSERT_EQ(ids.size(), 2u);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const RKDeviceInfoRecord info = Info(explorer, ids[i]);
        const size_t base = RecordOffset(i);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 0), info.lDeviceId);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 4), 0);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 8), info.lParentId);
        EXPECT_NE(info.lParentId, 0);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 12), info.lDeviceType);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 16), 0);
        EXPECT_EQ(Utf8(reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(pImage) + base + 20)),
                  Utf8(info.szFriendlyName));
        EXPECT_EQ(Utf8(reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(pImage) + base + 540)),
                  Utf8(info.szPnPId));
        EXPECT_EQ(Utf8(reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(pImage) + base + 1060)),
                  Utf8(info.szDevicePath));
        const LONG lOther = ids[1 - i];  // the two functions exclude each other
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 1580), lOther);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 1584), 0);
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 1620), lOther);
        // 1660 is the last LONG of the 1664-byte record.
        EXPECT_EQ(ReadAt<LONG>(pImage, base + 1660), 1);
    }
}

// pImage starts as a non-null marker, so the test proves GetSharedMemory writes null before
// Initialize. Once an empty world is initialised, a header-only image exists with byte size 0.
TEST_F(ServiceHelperTest, NoDevicesGivesAHeaderOnlyImage) {
    void* pImage = reinterpret_cast<void*>(1);
    EXPECT_EQ(helper->GetSharedMemory(&pImage), S_OK);
    EXPECT_EQ(pImage, nullptr);  // nothing before initialisation
    Start("");
    pImage = Image();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(ImageVersion(pImage), 1);
    EXPECT_EQ(ImageByteSize(pImage), 0);
}

// Unplugging the only device gives exactly one change, with an empty ID list, and the current
// image shrinks to header only.
TEST_F(ServiceHelperTest, RemovalOfTheLastDeviceIsPublished) {
    Start("device webcam\n");
    RunSim("unplug webcam");
    ASSERT_EQ(core.changes.size(), 1u);
    EXPECT_EQ(core.changes[0].ids, std::vector<LONG>{});
    EXPECT_EQ(ImageByteSize(Image()), 0);
}

// Three changes are expected: the plug, which lists all three records, and one per camera function
// removal. Every change must arrive on the test's own thread with bResetMap FALSE.
TEST_F(ServiceHelperTest, PlugAndUnplugReachTheCoreOnTheClientThread) {
    Start("device mx7700-camera\ndevice webcam unplugged\n");
    RunSim("plug webcam");
    PumpMessages();
    RunSim("unplug camera");
    // The camera's video and HID functions each report their removal; both
    // are hidden from the first one on, since the removal is announced first.
    const std::vector<LONG> webcamOnly{FindDevice(helper->Explorer(), "vid_1e4e")};
    ASSERT_EQ(core.changes.size(), 3u);
    EXPECT_EQ(core.changes[0].ids.size(), 3u);
    EXPECT_EQ(core.changes[1].ids, webcamOnly);
    EXPECT_EQ(core.changes[2].ids, webcamOnly);
    for (const auto& change : core.changes) {
        EXPECT_EQ(change.dwThread, GetCurrentThreadId());
        EXPECT_EQ(change.bResetMap, FALSE);
    }
}

// After sleep and resume, the last published change asks the core to reset its map and still lists
// the webcam, ID 1.
TEST_F(ServiceHelperTest, ResumeAsksTheCoreToResetItsMap) {
    Start("device webcam\n");
    RunSim("sleep");
    RunSim("resume");
    ASSERT_FALSE(core.changes.empty());
    EXPECT_EQ(core.changes.back().bResetMap, TRUE);
    EXPECT_EQ(core.changes.back().ids, std::vector<LONG>{1});
}

// bMonitorAll is TRUE here. The webcam's flag is set directly, and a forced rebuild then leaves it
// out, so only 1 of the 2 records remains.
TEST_F(ServiceHelperTest, RemovePendingDeviceIsLeftOutOfTheImage) {
    Start("device webcam\ndevice keyboard\n", TRUE);
    const LONG lWebcam = FindDevice(helper->Explorer(), "vid_1e4e");
    CDevExplorerTestPeer::Store(helper->Explorer()).devices.FindById(lWebcam)->bRemovePending = true;
    helper->OnDeviceListChanged(FALSE);
    EXPECT_EQ(ImageIds(Image()).size(), 1u);
}

// pHeld is not given back before the rebuild, so the rebuild has to produce a new image while the
// old one stays readable until ReleaseSharedMemory.
TEST_F(ServiceHelperTest, HeldImageOutlivesARebuildAndIsFreedWhenGivenBack) {
    Start("device webcam\n");
    void* pHeld = nullptr;
    helper->GetSharedMemory(&pHeld);
    helper->OnDeviceListChanged(FALSE);
    EXPECT_NE(Image(), pHeld);
    EXPECT_EQ(ImageIds(pHeld).size(), 1u);  // still readable (the sanitizer run checks it)
    helper->ReleaseSharedMemory(pHeld);
}

TEST_F(ServiceHelperTest, ReleasingTheCurrentImageKeepsIt) {
    Start("device webcam\n");
    void* pImage = Image();
    EXPECT_EQ(Image(), pImage);
    EXPECT_EQ(ImageVersion(pImage), 1);
}

// A null callback fails with E_FAIL and a log line, and leaves the helper able to initialise
// later. A second Initialize and a second Uninitialize both answer S_OK. After Uninitialize,
// GetSharedMemory hands out null.
TEST_F(ServiceHelperTest, InitializeNeedsACallbackAndIsIdempotent) {
    LoadWorld("device webcam\n");
    EXPECT_EQ(helper->Initialize(nullptr, FALSE), E_FAIL);
    EXPECT_TRUE(log.Contains("CRKServiceHelper::Initialize() - !pCRKServiceHelperCbk"));
    ASSERT_EQ(helper->Initialize(&core, FALSE), S_OK);
    EXPECT_EQ(helper->Initialize(&core, FALSE), S_OK);
    EXPECT_EQ(helper->Uninitialize(), S_OK);
    void* pImage = reinterpret_cast<void*>(1);
    helper->GetSharedMemory(&pImage);
    EXPECT_EQ(pImage, nullptr);
    EXPECT_EQ(helper->Uninitialize(), S_OK);
}

}  // namespace
