// Full enumeration of the simulated machine: types, names, maker's flags,
// the installer's registry values, grouping parents and numbering.
#include <gtest/gtest.h>

#include <algorithm>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/registry/registry.h"

using namespace testing_support;

namespace {

// Lower-case device path fragments that FindDevice is given to pick out a record. The two
// functions of one composite device share the vid/pid part and differ only in the mi_ suffix.
constexpr const char* kCameraVideo = "vid_2f7a&pid_0b21&mi_00";
constexpr const char* kCameraHid = "vid_2f7a&pid_0b21&mi_03";
constexpr const char* kPhoneAudio = "vid_2f7a&pid_0b22&mi_00";
constexpr const char* kPhoneHid = "vid_2f7a&pid_0b22&mi_03";
constexpr const char* kWebcam = "vid_1e4e";
constexpr const char* kOnboard = "hdaudio#";
constexpr const char* kKeyboard = "vid_1a2c";

// Every test loads its simulated world before the explorer starts. The explorer is declared after
// the log capture, so it is destroyed first, and anything it logs while being torn down still
// reaches the capture.
class EnumerationTest : public ::testing::Test {
protected:
    // LoadWorld has to come before Initialize, because Initialize does the full enumeration of
    // whatever world is loaded then. The ASSERT ends only this helper, not the calling test, so a
    // failed start shows up as two failures: this one and the test's own missing-record checks.
    // The nullptr and FALSE start the explorer with no change callback and without watching every
    // interface class.
    void Enumerate(const std::string& world) {
        LoadWorld(world);
        ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    }
    void TearDown() override { explorer.Uninitialize(); }

    LogCapture log;
    CDevExplorer explorer;
};

// One expected record: a path fragment, the type that interface must have, and whether the maker's
// flag must be 1 or 0.
struct TypeCase {
    const char* pathPart;
    LONG lType;
    LONG lIsMakers;
};

// The speakerphone audio path appears twice, once as capture and once as render, so one interface
// gives two records. The final size check makes the nine rows the whole list, with no extra
// records.
TEST_F(EnumerationTest, DefaultWorldGivesEachInterfaceItsTypeAndMakersFlag) {
    Enumerate(kDefaultWorld);
    const TypeCase cases[] = {
        {kCameraVideo, RKDM_DEV_TYPE_VIDEO_CAPTURE, 1}, {kCameraHid, RKDM_DEV_TYPE_HID, 1},
        {kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE, 1},  {kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER, 1},
        {kPhoneHid, RKDM_DEV_TYPE_HID, 1},              {kWebcam, RKDM_DEV_TYPE_VIDEO_CAPTURE, 0},
        {kOnboard, RKDM_DEV_TYPE_AUDIO_CAPTURE, 0},     {kOnboard, RKDM_DEV_TYPE_AUDIO_RENDER, 0},
        {kKeyboard, RKDM_DEV_TYPE_HID, 0},
    };
    for (const TypeCase& c : cases) {
        // Failures inside the loop are labelled with the path and type of the row being checked.
        SCOPED_TRACE(std::string(c.pathPart) + " type " + std::to_string(c.lType));
        // A return of 0 means no record matched, which is why the next line stops the row there.
        const LONG lId = FindDevice(explorer, c.pathPart, c.lType);
        ASSERT_NE(lId, 0);
        EXPECT_EQ(Info(explorer, lId).lIsMakersDevice, c.lIsMakers);
    }
    EXPECT_EQ(ListIds(explorer).size(), std::size(cases));
}

// The camera's name is set with friendly=. The keyboard has none of its own, so its description is
// what ends up in the record.
TEST_F(EnumerationTest, NamesComeFromTheInterfaceKeyForCaptureAndFromTheDescriptionOtherwise) {
    Enumerate("device mx7700-camera friendly=Boardroom-Cam\ndevice keyboard\n");
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kCameraVideo)).szFriendlyName), "Boardroom-Cam");
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kKeyboard)).szFriendlyName), "HID Keyboard Device");
}

// The first hardware ID is the longest, with the device's revision.
TEST_F(EnumerationTest, PnPIdIsTheFirstHardwareIdWithTheRevision) {
    // The camera keeps its default revision and gives REV_0100. The speakerphone's rev=0213 shows
    // up in its HID collection's ID, which carries the HID bus prefix instead of USB.
    Enumerate("device mx7700-camera\ndevice mx7700-speakerphone rev=0213\n");
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kCameraVideo)).szPnPId),
              "USB\\VID_2F7A&PID_0B21&REV_0100&MI_00");
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kPhoneHid)).szPnPId), "HID\\VID_2F7A&PID_0B22&REV_0213&MI_03");
}

// After one full enumeration the lowest ID is 1. A second full enumeration through Refresh(-1)
// gives the same list, so numbering starts over from 1 rather than carrying on above the old IDs.
TEST_F(EnumerationTest, DevicesAreNumberedFromOneAndAgainAfterEveryFullEnumeration) {
    Enumerate(kDefaultWorld);
    const std::vector<LONG> first = ListIds(explorer);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
    ASSERT_EQ(explorer.Refresh(-1), S_OK);
    EXPECT_EQ(ListIds(explorer), first);
}

// With noenum=1 on the camera, Refresh stops early and logs its PelloraNoEnum line. The entry and
// success lines must still be absent from the capture.
TEST_F(EnumerationTest, TraceMessagesStayOutOfTheLog) {
    Enumerate("device mx7700-camera noenum=1\ndevice webcam\n");
    ASSERT_EQ(explorer.Refresh(-1), S_OK);
    EXPECT_TRUE(log.Contains("Refresh: PelloraNoEnum Flag Set! Exiting..."));  // a failure message
    EXPECT_FALSE(log.Contains("Entering..."));
    EXPECT_FALSE(log.Contains("Done--Success"));
}

// 0x10000 & 0xFFFF is 0, so this call acts like Refresh(0). The expected list therefore holds the
// same single ID, not a renumbered one.
TEST_F(EnumerationTest, OnlyTheLowWordOfTheRefreshArgumentCounts) {
    Enumerate("device webcam\n");
    const LONG lBefore = ListIds(explorer).front();
    ASSERT_EQ(explorer.Refresh(0x10000), S_OK);  // a re-enumeration keeps the ID
    EXPECT_EQ(ListIds(explorer), std::vector<LONG>{lBefore});
}

// Checking the reversed range for ascending order means the list itself runs from the highest ID
// down, for example 9, 8, …, 1, so the newest record comes first.
TEST_F(EnumerationTest, NewestDeviceComesFirstInTheList) {
    Enumerate(kDefaultWorld);
    const std::vector<LONG> ids = ListIds(explorer);
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
}

// One scenario line per row; the row names the interface it checks.
struct RegistryCase {
    const char* name;
    const char* world;
    const char* pathPart;
    // With 0 the test checks only that FindDevice finds nothing; the remaining fields are then
    // unused.
    LONG lType;         // type the record must have; 0 = the interface must be absent
    // Expected OEM device type of the record.
    LONG lOemType;
    // Expected maker's flag, 1 or 0.
    LONG lIsMakers;
    // Whether the record must have a nonzero parent ID.
    bool bHasParent;
};

// Runs the fixture's Enumerate once per RegistryCase row.
class RegistryValueTest : public EnumerationTest, public ::testing::WithParamInterface<RegistryCase> {};

// Each row builds its own world, finds its one interface, and compares type, OEM type, maker's
// flag and whether a parent exists.
TEST_P(RegistryValueTest, InstallerValuesShapeTheRecord) {
    const RegistryCase& c = GetParam();
    Enumerate(c.world);
    const LONG lId = FindDevice(explorer, c.pathPart);
    if (c.lType == 0) {
        EXPECT_EQ(lId, 0);
        return;
    }
    ASSERT_NE(lId, 0);
    const RKDeviceInfoRecord info = Info(explorer, lId);
    EXPECT_EQ(info.lDeviceType, c.lType);
    EXPECT_EQ(info.lOemDeviceType, c.lOemType);
    EXPECT_EQ(info.lIsMakersDevice, c.lIsMakers);
    EXPECT_EQ(info.lParentId != 0, c.bHasParent);
}

// Keys with a function prefix such as video. or hid. touch only that function, while unprefixed
// keys apply to the whole device. In the rows, PelloraNoEnum 1 hides an interface, while 2 or no
// value shows it. customtype=4 replaces the type and sets the maker's flag, and customtype=0
// leaves both as they were. oemtype=3 sets the OEM type and clears the flag. A depth of 0 gives no
// parent, and a depth of 9 drops the record. The name lambda turns each row's name field into the
// test name.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryValueTest,
    ::testing::Values(
        RegistryCase{"NoEnumHides", "device mx7700-camera video.noenum=1\n", kCameraVideo, 0, 0, 0, false},
        RegistryCase{"NoEnumOnlyForItsFunction", "device mx7700-camera video.noenum=1\n", kCameraHid, 6, 0, 1, true},
        RegistryCase{"NoEnumTwoShows", "device mx7700-camera video.noenum=2\n", kCameraVideo, 2, 0, 1, true},
        RegistryCase{"NoEnumMissingShows", "device mx7700-camera noenum=none\n", kCameraVideo, 2, 0, 1, true},
        RegistryCase{"CustomTypeReplaces", "device webcam customtype=4\n", kWebcam, 4, 0, 1, true},
        RegistryCase{"CustomTypeZeroKeeps", "device webcam customtype=0\n", kWebcam, 2, 0, 0, true},
        RegistryCase{"OemTypeClearsMakers", "device mx7700-camera oemtype=3\n", kCameraVideo, 2, 3, 0, true},
        RegistryCase{"IsOrvDevMarksMakers", "device webcam isorv=1\n", kWebcam, 2, 0, 1, true},
        RegistryCase{"IsOrvDevZero", "device webcam isorv=0\n", kWebcam, 2, 0, 0, true},
        // The maker's driver answers its probe: that alone decides, for a
        // camera of another vendor ID and manufacturer.
        RegistryCase{"DriverProbeDecides", "device mx7700-camera vid=1234 manufacturer=Generic isorv=0\n",
                     "vid_1234&pid_0b21&mi_00", 2, 0, 1, true},
        RegistryCase{"ProbeIsAskedOfVideoOnly", "device mx7700-camera vid=1234 manufacturer=Generic isorv=0\n",
                     "vid_1234&pid_0b21&mi_03", 6, 0, 0, true},
        RegistryCase{"MakersManufacturerDecides", "device webcam manufacturer=\"Orvane Imaging\"\n", kWebcam, 2,
                     0, 1, true},
        RegistryCase{"OtherManufacturerIsNotTheMakers", "device webcam manufacturer=\"Orvid Labs\"\n", kWebcam,
                     2, 0, 0, true},
        RegistryCase{"DepthZeroHasNoParent", "device mx7700-camera depth=0\n", kCameraVideo, 2, 0, 1, false},
        RegistryCase{"DepthBeyondTheRootLeavesItOut", "device mx7700-camera video.depth=9\n", kCameraVideo, 0, 0,
                     0, false}),
    [](const ::testing::TestParamInfo<RegistryCase>& info) { return std::string(info.param.name); });

// Values of the wrong type or size count as missing.
TEST_F(EnumerationTest, ValuesOfTheWrongTypeAreIgnored) {
    // Plain LoadWorld is used here, not Enumerate, because the values must be written after the
    // world exists but before Initialize reads them.
    LoadWorld("device mx7700-camera\n");
    // The camera's video function is the first device of the Image class.
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\0000",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // sizeof(one) counts the terminator too. Each of the three values breaks one rule:
    // PelloraNoEnum is a string, PelloraOEMType is binary data of the right size, and
    // PelloraCustomDevType is a DWORD given only 2 bytes.
    const WCHAR one[] = u"1";
    RegSetValueExW(hKey, u"PelloraNoEnum", 0, REG_SZ, reinterpret_cast<const BYTE*>(one), sizeof(one));
    const DWORD dwThree = 3;
    RegSetValueExW(hKey, u"PelloraOEMType", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&dwThree), 4);
    const WORD wFour = 4;
    RegSetValueExW(hKey, u"PelloraCustomDevType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wFour), 2);
    RegCloseKey(hKey);
    // If any value had been read, the record would be hidden, retyped or given OEM type 3. The
    // expectations show the camera listed with its normal type and OEM type 0.
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);

    const RKDeviceInfoRecord info = Info(explorer, FindDevice(explorer, kCameraVideo));
    EXPECT_EQ(info.lDeviceType, RKDM_DEV_TYPE_VIDEO_CAPTURE);
    EXPECT_EQ(info.lOemDeviceType, 0);
}

// The speakerphone's capture and render interfaces belong to one function and
// share its parent at the installer's depth 1; its HID collection sits one
// level deeper and joins them only at depth 2.
TEST_F(EnumerationTest, InterfacesOfOneFunctionShareTheirParent) {
    // Nothing sets a depth here, so every interface uses the default depth of 1.
    Enumerate("device mx7700-speakerphone\n");
    const LONG lCapture = FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE);
    const LONG lParent = Info(explorer, lCapture).lParentId;
    ASSERT_NE(lParent, 0);
    EXPECT_EQ(Info(explorer, FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER)).lParentId, lParent);
    // At depth 1 the HID collection gets a parent of its own, different from the audio function's.
    EXPECT_NE(Info(explorer, FindDevice(explorer, kPhoneHid)).lParentId, lParent);
}

// With hid.depth=2 the HID collection climbs one level further and reaches the same parent as
// capture and render.
TEST_F(EnumerationTest, HidCollectionJoinsItsDevicesFunctionAtDepthTwo) {
    Enumerate("device mx7700-speakerphone hid.depth=2\ndevice webcam\n");
    const LONG lCapture = FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE);
    const LONG lRender = FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER);
    const LONG lHid = FindDevice(explorer, kPhoneHid);
    const LONG lParent = Info(explorer, lCapture).lParentId;
    ASSERT_NE(lParent, 0);
    EXPECT_EQ(Info(explorer, lRender).lParentId, lParent);
    EXPECT_EQ(Info(explorer, lHid).lParentId, lParent);
    // The child list is sorted before comparing because only the set of children is checked, not
    // its order. The webcam is a separate device, so it must not share this parent.
    std::vector<LONG> children = Children(explorer, lParent);
    std::sort(children.begin(), children.end());
    std::vector<LONG> expected{lCapture, lRender, lHid};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(children, expected);
    EXPECT_NE(Info(explorer, FindDevice(explorer, kWebcam)).lParentId, lParent);
}

// Depth 2 reaches the USB hub, depth 3 the host controller: devices on the
// same hub are grouped together there.
TEST_F(EnumerationTest, DeeperParentsGroupDevicesFurtherUpTheTree) {
    // Each device gets a different depth, so the test can compare how far up the tree each parent
    // sits.
    Enumerate("device mx7700-camera video.depth=2\ndevice webcam depth=2\ndevice mx7700-speakerphone audio.depth=3\n"
              "device onboard-audio depth=2\n");
    const LONG lHubParent = Info(explorer, FindDevice(explorer, kCameraVideo)).lParentId;
    EXPECT_NE(lHubParent, 0);
    EXPECT_EQ(Info(explorer, FindDevice(explorer, kWebcam)).lParentId, lHubParent);
    EXPECT_NE(Info(explorer, FindDevice(explorer, kCameraHid)).lParentId, lHubParent);  // default depth 1
    // The speakerphone (USB) reaches the host controller at depth 3, the
    // on-board audio (below the audio controller) the root at depth 2.
    const LONG lPhoneParent = Info(explorer, FindDevice(explorer, kPhoneAudio)).lParentId;
    const LONG lOnboardParent = Info(explorer, FindDevice(explorer, kOnboard)).lParentId;
    EXPECT_NE(lPhoneParent, 0);
    EXPECT_NE(lOnboardParent, 0);
    // The speakerphone and the on-board audio end up under different parents even though both have
    // a parent one step below where they start, because their paths up the tree differ.
    EXPECT_NE(lPhoneParent, lOnboardParent);
    EXPECT_NE(lPhoneParent, lHubParent);
}

// hid.customtype=4 gives the camera's HID function a custom type. hid.depth=2 puts it under the
// video function's parent, so the two records are siblings.
TEST_F(EnumerationTest, MakersCameraAndCustomTypeSiblingExcludeEachOther) {
    Enumerate("device mx7700-camera hid.customtype=4 hid.depth=2\n");
    const LONG lVideo = FindDevice(explorer, kCameraVideo);
    const LONG lCustom = FindDevice(explorer, kCameraHid);
    ASSERT_EQ(Info(explorer, lCustom).lDeviceType, RKDM_DEV_TYPE_CUSTOM_4);
    EXPECT_EQ(Exclusions(explorer, lVideo), std::vector<LONG>{lCustom});
    EXPECT_EQ(Exclusions(explorer, lCustom), std::vector<LONG>{lVideo});
    const RKDeviceInfoRecord info = Info(explorer, lVideo);
    // The same first exclusion appears in both exclusion arrays of the record.
    EXPECT_EQ(info.alExclusionIds[0], lCustom);
    EXPECT_EQ(info.alExclusionIds2[0], lCustom);
    // The slot after the last exclusion is 0, which marks the end of the list.
    EXPECT_EQ(info.alExclusionIds[1], 0);
}

// The HID record lists itself because its own type is among the excluded ones. The exact vector
// comparison also fixes the order: capture, then HID, then render.
TEST_F(EnumerationTest, ExclusionListFromTheRegistryIncludingItsOwnType) {
    Enumerate("device mx7700-speakerphone hid.excl=3,6,8 hid.depth=2\n");
    const LONG lHid = FindDevice(explorer, kPhoneHid);
    const LONG lCapture = FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE);
    const LONG lRender = FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER);
    EXPECT_EQ(Exclusions(explorer, lHid), (std::vector<LONG>{lCapture, lHid, lRender}));
}

// A 400-character name does not fit in the field. Only kDeviceStringChars - 1 characters are kept,
// which leaves room for the terminator.
TEST_F(EnumerationTest, OverlongFriendlyNameIsCutAtTheRecordsSize) {
    const std::string longName(400, 'N');
    Enumerate("device mx7700-camera friendly=" + longName + "\n");
    const RKDeviceInfoRecord info = Info(explorer, FindDevice(explorer, kCameraVideo));
    EXPECT_EQ(Utf8(info.szFriendlyName), std::string(kDeviceStringChars - 1, 'N'));
    EXPECT_EQ(Utf8(info.szPnPId), "USB\\VID_2F7A&PID_0B21&REV_0100&MI_00");  // the next field is intact
}

// Refresh(0) is the re-enumeration form that keeps the IDs of devices still present.
TEST_F(EnumerationTest, ReEnumerationKeepsPresentDevicesAndDropsGoneOnes) {
    Enumerate("device mx7700-speakerphone\ndevice webcam\n");
    const std::vector<LONG> before = ListIds(explorer);
    explorer.Uninitialize();  // no notifications: only the re-enumeration notices
    RunSim("vanish webcam");
    ASSERT_EQ(explorer.Refresh(0), S_OK);
    EXPECT_EQ(FindDevice(explorer, kWebcam), 0);
    // Both speakerphone interfaces keep their records and IDs.
    EXPECT_NE(FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_CAPTURE), 0);
    EXPECT_NE(FindDevice(explorer, kPhoneAudio, RKDM_DEV_TYPE_AUDIO_RENDER), 0);
    // Every ID after the refresh was already in the earlier list, so nothing was renumbered and
    // nothing new was added.
    for (LONG lId : ListIds(explorer)) EXPECT_NE(std::find(before.begin(), before.end(), lId), before.end());
}

// Filter 3 leaves only the camera's two records. Filter 11 is rejected with E_INVALIDARG and
// leaves the filter as it was, so two records are still listed. Filter 10 brings all three back.
TEST_F(EnumerationTest, OemTypeFilterLimitsTheList) {
    Enumerate("device mx7700-camera oemtype=3\ndevice webcam\n");
    ASSERT_EQ(explorer.SetOEMTypeFilter(3), S_OK);
    const std::vector<LONG> ids = ListIds(explorer);
    ASSERT_EQ(ids.size(), 2u);  // the camera's video and HID functions
    for (LONG lId : ids) EXPECT_EQ(Info(explorer, lId).lOemDeviceType, 3);
    EXPECT_EQ(explorer.SetOEMTypeFilter(11), E_INVALIDARG);
    EXPECT_EQ(ListIds(explorer).size(), 2u);
    ASSERT_EQ(explorer.SetOEMTypeFilter(10), S_OK);
    EXPECT_EQ(ListIds(explorer).size(), 3u);
}

}  // namespace
