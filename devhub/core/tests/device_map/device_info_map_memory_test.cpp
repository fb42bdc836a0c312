// The device map running out of memory on the paths the core's update thread
// takes: a device that cannot be inserted is left out and not reported until
// a later copy brings it in; a listener or a removal registration that cannot
// be recorded fails with E_FAIL and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/core/device_info_map.h"
#include "devhub/core/tests/support/device_images.h"
#include "devhub/core/tests/support/failing_allocations.h"
#include "devhub/core/tests/support/ks_event_probe.h"
#include "include/devhub.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "testing/watchdog.h"

using devhub_test::FailingAllocations;
using devhub_test::MakeImage;
using devhub_test::MakeLargeImage;
using devhub_test::TestDevice;

namespace {

constexpr int kDevices = 1100;
// Above one device entry, at or below the growth of the map's tables for
// hundreds of devices.
constexpr size_t kLargeBlock = 4096;

// Keeps the reported device IDs in storage reserved beforehand, so that
// recording them never allocates while allocations fail.
class IdPicture : public IDeviceInfoMapCallback {
public:
    IdPicture() { m_events.reserve(4 * kDevices); }
    LONG OnDeviceArrival(LONG id, LONG) override { return Add(id); }
    LONG OnDeviceRemoval(LONG id, LONG) override { return Add(-id); }
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return S_OK; }
    LONG OnDeviceListReset() override { return Add(0); }
    LONG ReleaseSharedMemory() override { return S_OK; }
    // The devices a client knows of after these reports.
    std::set<LONG> Known() const {
        std::set<LONG> known;
        for (LONG event : m_events) {
            if (event == 0) known.clear();
            if (event > 0) known.insert(event);
            if (event < 0) known.erase(-event);
        }
        return known;
    }

private:
    LONG Add(LONG event) {
        m_events.push_back(event);
        return S_OK;
    }
    std::vector<LONG> m_events;
};

class DeviceInfoMapMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, map.Initialize(&picture, DT_VIDEO | DT_MICROPHONE | DT_SPEAKER)); }
    void TearDown() override { map.Uninitialize(); }
    std::set<LONG> Listed() {
        std::set<LONG> listed;
        for (LONG lClass : {DT_VIDEO, DT_MICROPHONE}) {
            LONG lCount = 0;
            EXPECT_EQ(S_OK, map.GetDeviceCount(lClass, &lCount));
            for (LONG i = 0; i < lCount; ++i) {
                LONG lId = 0;
                EXPECT_EQ(S_OK, map.GetDeviceByIndex(lClass, i, &lId));
                listed.insert(lId);
            }
        }
        return listed;
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    IdPicture picture;
    CDeviceInfoMap map;
};

struct CopyCase {
    const char* name;
    // Brings the map to the state the failing copy starts from.
    std::function<void(CDeviceInfoMap& map)> prepare;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyOutOfMemoryTest : public DeviceInfoMapMemoryTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyOutOfMemoryTest, LeavesDevicesOutUnreportedUntilALaterCopy) {
    const std::vector<BYTE> full = MakeLargeImage(kDevices);
    ASSERT_EQ(S_OK, map.CopySharedMemory(full.data(), TRUE));  // room for the whole image
    GetParam().prepare(map);
    HRESULT hr = E_UNEXPECTED;
    {
        FailingAllocations failing(kLargeBlock);
        hr = map.CopySharedMemory(full.data(), TRUE);
    }
    EXPECT_EQ(S_OK, hr);
    const std::set<LONG> listed = Listed();
    ASSERT_LT(listed.size(), static_cast<size_t>(kDevices));  // memory did run out
    EXPECT_EQ(listed, picture.Known());
    EXPECT_EQ(S_OK, map.CopySharedMemory(full.data(), TRUE));
    EXPECT_EQ(static_cast<size_t>(kDevices), Listed().size());
    EXPECT_EQ(Listed(), picture.Known());
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CopyOutOfMemoryTest,
    ::testing::Values(CopyCase{"IntoAnEmptiedMap", [](CDeviceInfoMap& map) { map.Empty(); }},
                      CopyCase{"IntoAMapOfOneDevice",
                               [](CDeviceInfoMap& map) {
                                   const std::vector<BYTE> one = MakeLargeImage(1);
                                   ASSERT_EQ(S_OK, map.CopySharedMemory(one.data(), TRUE));
                               }}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Many devices of the simulated camera's interface, so that the map's lists
// of registrations and listeners grow.
class SimulatedDevicesMemoryTest : public DeviceInfoMapMemoryTest {
protected:
    void CopyCameras(int nDevices) {
        cameraPath = to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21"));
        ASSERT_FALSE(cameraPath.empty());
        std::vector<TestDevice> devices;
        for (int i = 1; i <= nDevices; ++i) {
            devices.push_back({i, RKDM_DEV_TYPE_VIDEO_CAPTURE, true, "Camera", 0, "", cameraPath.c_str()});
        }
        const std::vector<BYTE> image = MakeImage(devices);
        ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));
    }

    std::string cameraPath;
};

// 256 registrations fill the list's storage exactly; the next one needs
// 2 KiB more.
TEST_F(SimulatedDevicesMemoryTest, RemovalRegistrationThatCannotBeListedFailsAndRegistersNothing) {
    constexpr int kRegistered = 256;
    CopyCameras(kRegistered + 1);
    for (int i = 1; i <= kRegistered; ++i) ASSERT_EQ(S_OK, map.RegisterForPNPEvents(i));
    HRESULT hr = E_UNEXPECTED;
    {
        FailingAllocations failing(2 * kRegistered * sizeof(LONG), 2 * kRegistered * sizeof(LONG));
        hr = map.RegisterForPNPEvents(kRegistered + 1);
    }
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(S_FALSE, map.DeregisterPNPEvents(kRegistered + 1));  // nothing to take back
    EXPECT_EQ(S_OK, map.RegisterForPNPEvents(kRegistered + 1));
}

// 64 listeners fill the device's list exactly; the next one needs 1 KiB more.
TEST_F(SimulatedDevicesMemoryTest, ListenerThatCannotBeListedFailsAndTheOthersGoOn) {
    constexpr int kListeners = 64;
    CopyCameras(1);
    devhub_test::ActingCallback counting;
    ASSERT_EQ(S_OK, map.RegisterCallback(&counting));
    for (int i = 0; i < kListeners; ++i) ASSERT_TRUE(devhub_test::EnablePanEvent(map, 1));
    HRESULT hr = E_UNEXPECTED;
    CKsEventListener* pListener = nullptr;
    {
        FailingAllocations failing(2 * kListeners * sizeof(void*), 2 * kListeners * sizeof(void*));
        hr = map.EnableEvent(1, &devhub_test::kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN, 0, nullptr, 0,
                             &pListener);
    }
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(nullptr, pListener);
    EXPECT_TRUE(devhub_test::MovePanUntilSeen(map, 1, counting));
    EXPECT_TRUE(devhub_test::EnablePanEvent(map, 1));
    map.Uninitialize();  // ends the listeners while their callback still exists
}

}  // namespace
