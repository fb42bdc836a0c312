// The device map's comparison of successive device list images and its
// queries, driven by images written in the tests.
#include "devhub/core/device_info_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "devhub/core/tests/support/device_images.h"
#include "include/devhub.h"
#include "platform/types/wstr.h"

using devhub_test::EventTrace;
using devhub_test::MakeImage;
using devhub_test::TestDevice;

namespace {

// These are the device types written into test images. The expectations below show video capture
// reaching the callback as class 1, audio capture as 2, audio render as 4 and video render as 0.
constexpr LONG kVideo = RKDM_DEV_TYPE_VIDEO_CAPTURE;
constexpr LONG kMic = RKDM_DEV_TYPE_AUDIO_CAPTURE;
constexpr LONG kSpeaker = RKDM_DEV_TYPE_AUDIO_RENDER;
constexpr LONG kVideoRender = RKDM_DEV_TYPE_VIDEO_RENDER;

// Writes the same lines as the callback in the PnP tests. It also counts ReleaseSharedMemory
// calls, and the test of a first silent copy expects exactly one release.
class RecordingMapCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG id, LONG cls) override { return Add("arrival " + std::to_string(id) + " " + std::to_string(cls)); }
    LONG OnDeviceRemoval(LONG id, LONG cls) override { return Add("removal " + std::to_string(id) + " " + std::to_string(cls)); }
    LONG OnDevicePnPEvent(LONG id, LONG cls, LONG ev) override {
        return Add("pnp " + std::to_string(id) + " " + std::to_string(cls) + " " + std::to_string(ev));
    }
    LONG OnDeviceListReset() override { return Add("reset"); }
    LONG ReleaseSharedMemory() override {
        ++releases;
        return S_OK;
    }
    LONG Add(std::string line) {
        trace.Add(std::move(line));
        return S_OK;
    }
    EventTrace trace;
    int releases = 0;
};

class DeviceInfoMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, map.Initialize(&callback, DT_VIDEO | DT_MICROPHONE | DT_SPEAKER)); }
    void TearDown() override { map.Uninitialize(); }

    // The image vector is destroyed when Copy returns. The map must therefore take everything it
    // keeps from the image during CopySharedMemory itself.
    HRESULT Copy(const std::vector<TestDevice>& devices, BOOL bNotify = TRUE) {
        const std::vector<BYTE> image = MakeImage(devices);
        return map.CopySharedMemory(image.data(), bNotify);
    }
    std::vector<std::string> Events() { return callback.trace.Lines(); }
    // The count starts at -1, so a call that fails without writing it shows up as -1 rather than
    // 0.
    LONG Count(LONG lClass) {
        LONG lCount = -1;
        EXPECT_EQ(S_OK, map.GetDeviceCount(lClass, &lCount));
        return lCount;
    }

    RecordingMapCallback callback;
    CDeviceInfoMap map;
};

TEST_F(DeviceInfoMapTest, FirstCopyWithoutNotifyAddsSilently) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}}, FALSE));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(1, Count(DT_VIDEO));
    EXPECT_EQ(1, Count(DT_MICROPHONE));
    EXPECT_EQ(1, callback.releases);
}

// When the map is empty, a notifying copy counts as a build. It reports one reset first, then one
// arrival per record in image order, which here is 3, 1, 2 and not ID order.
TEST_F(DeviceInfoMapTest, BuildIntoEmptyMapReportsResetThenArrivalsInImageOrder) {
    ASSERT_EQ(S_OK, Copy({{3, kSpeaker}, {1, kVideo}, {2, kMic}}));
    EXPECT_EQ((std::vector<std::string>{"reset", "arrival 3 4", "arrival 1 1", "arrival 2 2"}), Events());
}

// Old image {1, 2, 3} and new image {5, 4, 1, 3}: ID 2 is missing and is reported removed first.
// IDs 5 and 4 are new and arrive afterwards in image order. Devices 1 and 3 are kept silently,
// which leaves video = {1, 4} and microphone = {5}.
TEST_F(DeviceInfoMapTest, MergeReportsRemovalsBeforeArrivals) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}, {3, kSpeaker}}, FALSE));
    ASSERT_EQ(S_OK, Copy({{5, kMic}, {4, kVideo}, {1, kVideo}, {3, kSpeaker}}));
    EXPECT_EQ((std::vector<std::string>{"removal 2 2", "arrival 5 2", "arrival 4 1"}), Events());
    EXPECT_EQ(2, Count(DT_VIDEO));
    EXPECT_EQ(1, Count(DT_MICROPHONE));
}

TEST_F(DeviceInfoMapTest, EqualImageReportsNothing) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}}, FALSE));
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}}));
    EXPECT_TRUE(Events().empty());
}

// A record whose ID the map already holds is kept as stored, so the friendly name stays "Old". The
// returned word count, 3, leaves out the terminator.
TEST_F(DeviceInfoMapTest, KnownDeviceKeepsItsNameWhenTheImageRenamesIt) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo, true, "Old"}}, FALSE));
    ASSERT_EQ(S_OK, Copy({{1, kVideo, true, "New"}}));
    WCHAR szName[64] = {};
    DWORD dwWords = 64;
    ASSERT_EQ(S_OK, map.GetDeviceFriendlyName(1, szName, &dwWords));
    EXPECT_EQ(u"Old", wstring16(szName));
    EXPECT_EQ(3u, dwWords);
}

// Records 1 and 2 differ only in the third field. Both arrive as class 1, yet only record 2, whose
// field is true, is counted and indexed under DT_VIDEO. The video render record arrives as class
// 0.
TEST_F(DeviceInfoMapTest, OnlyTheMakersCamerasAreListedButEveryCameraArrivesAsVideo) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo, false}, {2, kVideo, true}, {3, kVideoRender}}));
    EXPECT_EQ((std::vector<std::string>{"reset", "arrival 1 1", "arrival 2 1", "arrival 3 0"}), Events());
    EXPECT_EQ(1, Count(DT_VIDEO));
    LONG lId = 0;
    ASSERT_EQ(S_OK, map.GetDeviceByIndex(DT_VIDEO, 0, &lId));
    EXPECT_EQ(2, lId);
}

// An image whose header claims a byte size other than its records'.
struct TornImageCase {
    const char* pszName;
    bool bFilledFirst;      // the map holds camera 1 before the copy
    LONG lRecordBytes;      // the header's claim; the image holds mic 2 and speaker 3
    HRESULT hrExpected;
    std::vector<std::string> events;
    LONG lMicrophones;
};

void PrintTo(const TornImageCase& c, std::ostream* os) { *os << c.pszName; }

class DeviceInfoMapTornImageTest : public DeviceInfoMapTest, public ::testing::WithParamInterface<TornImageCase> {};

// The image really holds mic 2 and speaker 3 as whole records. Only the byte size in its header is
// overwritten before the notifying copy.
TEST_P(DeviceInfoMapTornImageTest, OnlyWholeRecordsCount) {
    const TornImageCase& c = GetParam();
    if (c.bFilledFirst) {
        ASSERT_EQ(S_OK, Copy({{1, kVideo}}, FALSE));
    }
    std::vector<BYTE> image = MakeImage({{2, kMic}, {3, kSpeaker}});
    // The header sits at the start of the image, so copying it over the first bytes changes only
    // the claimed size and keeps the version MakeImage wrote.
    const DeviceListImageHeader header{kDeviceListImageVersion, c.lRecordBytes};
    std::memcpy(image.data(), &header, sizeof(header));
    EXPECT_EQ(c.hrExpected, map.CopySharedMemory(image.data(), TRUE));
    EXPECT_EQ(c.events, Events());
    EXPECT_EQ(c.lMicrophones, Count(DT_MICROPHONE));
}

// With records of R bytes, a claim of 2R - 4 covers record one (mic 2) fully and all but the last
// 4 bytes of record two. At most the mic can be taken as a whole record.
constexpr LONG kRecord = sizeof(RKDeviceInfoRecord);

// The expectations show three cases. A build into an empty map reports only the reset and adds no
// microphone. A merge over camera 1 reports camera 1 removed and mic 2 arrived, leaving one
// microphone. A negative size is refused with E_INVALIDARG and reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceInfoMapTornImageTest,
    ::testing::Values(TornImageCase{"BuildAddsNothing", false, 2 * kRecord - 4, S_OK, {"reset"}, 0},
                      TornImageCase{"MergeTakesTheWholeRecords", true, 2 * kRecord - 4, S_OK,
                                    {"removal 1 1", "arrival 2 2"}, 1},
                      TornImageCase{"NegativeSizeIsRefused", true, -kRecord, E_INVALIDARG, {}, 0}),
    [](const ::testing::TestParamInfo<TornImageCase>& info) { return std::string(info.param.pszName); });

// Empty makes the next notifying copy a build, with a reset and arrivals. IDs 2 and 1 come back
// with swapped classes and are reported by their new classes.
TEST_F(DeviceInfoMapTest, EmptiedMapReportsResetAndNewlyNumberedDevices) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}}, FALSE));
    map.Empty();
    EXPECT_EQ(0, Count(DT_VIDEO));
    ASSERT_EQ(S_OK, Copy({{2, kVideo}, {1, kMic}}));
    EXPECT_EQ((std::vector<std::string>{"reset", "arrival 2 1", "arrival 1 2"}), Events());
}

// MakeLargeImage(100) is expected to give 50 cameras counted under DT_VIDEO and 100 devices in
// total. The whole image is taken, not just its start.
TEST_F(DeviceInfoMapTest, ImageLargerThanTheInitialBufferIsTaken) {
    const std::vector<BYTE> image = devhub_test::MakeLargeImage(100);
    ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));
    EXPECT_EQ(50, Count(DT_VIDEO));
    EXPECT_EQ(100, map.DeviceTotal());
}

// A map that was never initialized answers E_FAIL to both the copy and the count query.
TEST_F(DeviceInfoMapTest, CopyBeforeInitializeFails) {
    CDeviceInfoMap fresh;
    const std::vector<BYTE> image = MakeImage({{1, kVideo}});
    EXPECT_EQ(E_FAIL, fresh.CopySharedMemory(image.data(), TRUE));
    LONG lCount = 0;
    EXPECT_EQ(E_FAIL, fresh.GetDeviceCount(DT_VIDEO, &lCount));
}

struct IndexCase {
    LONG lClass;
    LONG lIndex;
    HRESULT hrExpected;
};

class DeviceInfoMapIndexTest : public DeviceInfoMapTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(DeviceInfoMapIndexTest, AnswersByClassAndIndex) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo}, {2, kMic}, {3, kSpeaker}}, FALSE));
    LONG lId = 0;
    EXPECT_EQ(GetParam().hrExpected, map.GetDeviceByIndex(GetParam().lClass, GetParam().lIndex, &lId));
}

// The expectations cover six cases. Speaker index 0 exists. Index 1 goes past the single speaker
// and index -1 is negative; both give E_INVALIDARG. DT_HID with no HID devices also gives
// E_INVALIDARG. The raw class values 3 and 16 give E_FAIL instead.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceInfoMapIndexTest,
                         ::testing::Values(IndexCase{DT_SPEAKER, 0, S_OK}, IndexCase{DT_SPEAKER, 1, E_INVALIDARG},
                                           IndexCase{DT_VIDEO, -1, E_INVALIDARG}, IndexCase{DT_HID, 0, E_INVALIDARG},
                                           IndexCase{3, 0, E_FAIL}, IndexCase{16, 0, E_FAIL}));

// The fifth record field is returned as the device type when it is accepted: 9 is returned, while
// 12 gives E_FAIL. An unknown ID (7) and a null output pointer give E_INVALIDARG.
TEST_F(DeviceInfoMapTest, DeviceTypeIsTheOemTypeWithinItsRange) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo, true, "A", 9}, {2, kMic, true, "B", 12}}, FALSE));
    LONG lType = -1;
    EXPECT_EQ(S_OK, map.GetDeviceType(1, &lType));
    EXPECT_EQ(9, lType);
    EXPECT_EQ(E_FAIL, map.GetDeviceType(2, &lType));
    EXPECT_EQ(E_INVALIDARG, map.GetDeviceType(7, &lType));
    EXPECT_EQ(E_INVALIDARG, map.GetDeviceType(1, nullptr));
}

// "Cam" needs 4 words with its terminator. A buffer declared as 3 words is refused with
// ERROR_INSUFFICIENT_BUFFER, and dwWords is set to the 4 required. An unknown ID and a null size
// pointer give E_INVALIDARG.
TEST_F(DeviceInfoMapTest, StringQueriesRefuseBuffersWithoutRoomForTheTerminator) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo, true, "Cam"}}, FALSE));
    WCHAR szName[8] = {};
    DWORD dwWords = 3;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), map.GetDeviceFriendlyName(1, szName, &dwWords));
    EXPECT_EQ(4u, dwWords);
    dwWords = 4;
    EXPECT_EQ(S_OK, map.GetDeviceFriendlyName(1, szName, &dwWords));
    EXPECT_EQ(u"Cam", wstring16(szName));
    EXPECT_EQ(E_INVALIDARG, map.GetDevicePath(2, szName, &dwWords));
    EXPECT_EQ(E_INVALIDARG, map.GetPnPId(1, szName, nullptr));
}

// An image is bytes from another component: a string that fills its field
// without a terminator is cut to the field, never read on into the next one.
TEST_F(DeviceInfoMapTest, StringsWithoutTerminatorAreCutToTheirField) {
    // Every string field is filled to its end without a terminator. The fields that follow are
    // overwritten too, so the result does not depend on zeros after the strings.
    RKDeviceInfoRecord record = devhub_test::MakeRecord({1, kMic});
    std::fill(std::begin(record.szFriendlyName), std::end(record.szFriendlyName), u'N');
    std::fill(std::begin(record.szPnPId), std::end(record.szPnPId), u'P');
    std::fill(std::begin(record.szDevicePath), std::end(record.szDevicePath), u'D');
    std::fill(std::begin(record.alExclusionIds), std::end(record.alExclusionIds), 0x00410041);
    std::fill(std::begin(record.alExclusionIds2), std::end(record.alExclusionIds2), 0x00410041);
    std::vector<BYTE> image = MakeImage({{1, kMic}});
    // Only the first record is replaced, at the records offset, so the header written by MakeImage
    // stays valid.
    std::memcpy(image.data() + kDeviceListImageRecordsOffset, &record, sizeof(record));
    ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));

    const struct {
        const char* name;
        HRESULT (CDeviceInfoMap::*query)(LONG, WCHAR*, DWORD*);
        WCHAR ch;
    } cases[] = {{"friendly name", &CDeviceInfoMap::GetDeviceFriendlyName, u'N'},
                 {"PnP ID", &CDeviceInfoMap::GetPnPId, u'P'},
                 {"path", &CDeviceInfoMap::GetDevicePath, u'D'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is four times the field length and filled with 0xFFFF, so a copy that ran
        // past the field would show in the result.
        std::vector<WCHAR> buffer(4 * kDeviceStringChars, u'\xFFFF');
        DWORD dwWords = static_cast<DWORD>(buffer.size());
        ASSERT_EQ(S_OK, (map.*c.query)(1, buffer.data(), &dwWords));
        // For a field of N characters the query returns N - 1 of them: the last slot is given up
        // for the terminator.
        EXPECT_EQ(kDeviceStringChars - 1, dwWords);
        EXPECT_EQ(wstring16(kDeviceStringChars - 1, c.ch), wstring16(buffer.data()));
    }
}

// A HID record and a video render record are both refused with E_FAIL. An unknown ID (99) also
// gives E_FAIL here, unlike the string queries, which answer E_INVALIDARG.
TEST_F(DeviceInfoMapTest, KernelStreamingRequestsNeedACameraMicrophoneOrSpeaker) {
    ASSERT_EQ(S_OK, Copy({{1, RKDM_DEV_TYPE_HID}, {2, kVideoRender}}, FALSE));
    const GUID set = GUID_NULL;
    EXPECT_EQ(E_FAIL, map.QueryPropertySetSupport(1, &set));
    EXPECT_EQ(E_FAIL, map.QueryPropertySetSupport(2, &set));
    EXPECT_EQ(E_FAIL, map.QueryPropertySetSupport(99, &set));
}

// Deregistering a device that was never registered answers S_FALSE. Registering a device whose
// path opens nothing answers E_FAIL, and an unknown ID (42) answers E_INVALIDARG.
TEST_F(DeviceInfoMapTest, DeregisteringAnUnregisteredDeviceKeepsTheCountAtZero) {
    ASSERT_EQ(S_OK, Copy({{1, kVideo, true, "Cam", 0, "", "\\\\?\\nowhere#{x}"}}, FALSE));
    EXPECT_EQ(S_FALSE, map.DeregisterPNPEvents(1));
    // The device cannot be opened, so the registration fails and says so.
    EXPECT_EQ(E_FAIL, map.RegisterForPNPEvents(1));
    EXPECT_EQ(E_INVALIDARG, map.RegisterForPNPEvents(42));
}

}  // namespace
