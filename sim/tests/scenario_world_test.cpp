// Worlds built from scenario lines: what each setting changes in what the
// setup service shows.
#include <gtest/gtest.h>

#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/tests/world_fixture.h"

namespace {

using simtest::Label;
using simtest::OpenedInterface;
using simtest::UseWorld;
using simtest::WalkInterfaces;

// Walks only present devices by default; flags without DIGCF_PRESENT list absent ones too. Labels
// keep the walk order.
std::vector<std::string> Labels(const GUID& category, DWORD flags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE) {
    std::vector<std::string> labels;
    for (const auto& interface : WalkInterfaces(category, flags)) labels.push_back(Label(interface.path));
    return labels;
}

TEST(ScenarioWorld, DeviceCountsFollowTheLines) {
    struct Case {
        const char* lines;
        GUID category;
        std::vector<std::string> labels;
    };
    // Two cameras give two equal labels, so labels alone do not tell instances apart. speaker=no
    // removes the render interface but keeps capture. An unplugged camera drops out of the
    // present-only walk, leaving the webcam. HID labels follow the order of the lines.
    const Case cases[] = {
        {"", KSCATEGORY_CAPTURE, {}},
        {"device mx7700-camera\ndevice mx7700-camera", KSCATEGORY_VIDEO, {"0b21/video", "0b21/video"}},
        {"device mx7700-camera pid=0B24", KSCATEGORY_CAPTURE, {"0b24/capture"}},
        {"device mx7700-speakerphone speaker=no", KSCATEGORY_RENDER, {}},
        {"device mx7700-speakerphone speaker=no", KSCATEGORY_CAPTURE, {"0b22/capture"}},
        {"device mx7700-camera unplugged\ndevice webcam", KSCATEGORY_CAPTURE, {"0110/capture"}},
        {"device keyboard\ndevice mx7700-camera", GUID_DEVINTERFACE_HID, {"0e24/hid", "0b21/hid"}},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole world, so no case sees devices from an earlier one.
        UseWorld(c.lines);
        EXPECT_EQ(Labels(c.category), c.labels) << c.lines;
    }
}

TEST(ScenarioWorld, SecondCameraHasItsOwnInstanceAndParent) {
    UseWorld("device mx7700-camera\ndevice mx7700-camera");
    auto video = WalkInterfaces(KSCATEGORY_VIDEO);
    ASSERT_EQ(video.size(), 2u);
    EXPECT_NE(video[0].path, video[1].path);
    DEVINST first = 0, second = 0;
    // Different parents show that each camera got its own parent device node, not just a second
    // interface.
    CM_Get_Parent(&first, video[0].devinst, 0);
    CM_Get_Parent(&second, video[1].devinst, 0);
    EXPECT_NE(first, second);
}

TEST(ScenarioWorld, UnpluggedDevicesAreListedOnlyWithoutThePresentFlag) {
    UseWorld("device mx7700-camera unplugged");
    auto all = WalkInterfaces(KSCATEGORY_CAPTURE, DIGCF_DEVICEINTERFACE);
    ASSERT_EQ(all.size(), 1u);
    // Flag 0 means the interface is listed but not active, and its device has no node to ask for a
    // parent.
    EXPECT_EQ(all[0].flags, 0u) << "not active";
    DEVINST parent = 0;
    EXPECT_EQ(CM_Get_Parent(&parent, all[0].devinst, 0), CR_NO_SUCH_DEVNODE);
}

TEST(ScenarioWorld, InstallerSettingsReachTheDriverKeys) {
    struct Case {
        const char* line;
        const char* function;  // label of the interface to look at
        const char* value;
        std::optional<DWORD> expected;
    };
    // noenum=1 reaches both the capture and HID functions, while video.noenum=1 leaves HID at 0.
    // depth accepts a 0x prefix. depth=none, and isorv when it is not given, leave the value
    // absent, which reads as nullopt.
    const Case cases[] = {
        {"device mx7700-camera noenum=1", "0b21/capture", "PelloraNoEnum", 1},
        {"device mx7700-camera noenum=1", "0b21/hid", "PelloraNoEnum", 1},
        {"device mx7700-camera video.noenum=1", "0b21/hid", "PelloraNoEnum", 0},
        {"device mx7700-camera video.customtype=4", "0b21/capture", "PelloraCustomDevType", 4},
        {"device mx7700-camera oemtype=3", "0b21/capture", "PelloraOEMType", 3},
        {"device mx7700-camera depth=0x2", "0b21/capture", "PelloraDevDepth", 2},
        {"device mx7700-camera depth=none", "0b21/capture", "PelloraDevDepth", std::nullopt},
        {"device webcam isorv=1", "0110/capture", "PelloraIsOrvDev", 1},
        {"device webcam", "0110/capture", "PelloraIsOrvDev", std::nullopt},
    };
    for (const Case& c : cases) {
        UseWorld(c.line);
        std::vector<simtest::WalkedInterface> all = WalkInterfaces(KSCATEGORY_CAPTURE);
        // Capture and HID interfaces go into one list so a case may name either by its label.
        for (auto& hid : WalkInterfaces(GUID_DEVINTERFACE_HID)) all.push_back(hid);
        auto found = std::find_if(all.begin(), all.end(), [&](auto& i) { return Label(i.path) == c.function; });
        ASSERT_NE(found, all.end()) << c.line;
        OpenedInterface device(found->path);
        EXPECT_EQ(device.DriverDword(c.value), c.expected) << c.line << " / " << c.function;
    }
}

TEST(ScenarioWorld, ExclusionsAreBinary) {
    UseWorld("device mx7700-camera excl=2,4");
    OpenedInterface camera(WalkInterfaces(KSCATEGORY_CAPTURE).at(0).path);
    // The exclusion list is read raw from the driver key. size comes back as the number of bytes
    // stored, so the vector below holds exactly those bytes.
    HKEY key = SetupDiOpenDevRegKey(camera.set(), camera.device(), DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE);
    BYTE data[8] = {};
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, u"PelloraExclDevs", nullptr, &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{2, 4}));
}

TEST(ScenarioWorld, FriendlyNameSettingNamesTheInterfaces) {
    // Quoting keeps the spaces inside the value.
    UseWorld("device mx7700-camera \"friendly=Board Room Camera\"");
    OpenedInterface camera(WalkInterfaces(KSCATEGORY_CAPTURE).at(0).path);
    EXPECT_EQ(camera.TextProperty(SPDRP_FRIENDLYNAME), "Board Room Camera");
}

// Replacing the world takes the old world's keys out of the registry.
TEST(ScenarioWorld, ReplacedWorldLeavesNoDriverKeysBehind) {
    UseWorld("device mx7700-camera\ndevice mx7700-camera");
    OpenedInterface second(WalkInterfaces(KSCATEGORY_CAPTURE).at(1).path);
    // The second camera's driver key name, kept to look the key up after the world shrinks to one
    // camera.
    std::string driver = second.TextProperty(SPDRP_DRIVER);
    UseWorld("device mx7700-camera");
    HKEY key = nullptr;
    std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + to_wide(driver);
    // The class key under that driver name must be gone once the second camera is gone.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key), LSTATUS(ERROR_FILE_NOT_FOUND));
}

TEST(ScenarioWorld, LoadScenarioRefusesABrokenFileAndKeepsTheWorld) {
    UseWorld("device mx7700-camera");
    std::string error;
    EXPECT_FALSE(sim::machine().LoadScenario("/nonexistent/world.scenario", &error));
    // The message is the path followed by the system's reason it could not be read. The check
    // below expects the single camera to still be there.
    EXPECT_EQ(error, "/nonexistent/world.scenario: cannot be read: No such file or directory");
    EXPECT_EQ(Labels(KSCATEGORY_CAPTURE), std::vector<std::string>{"0b21/capture"});
}

}  // namespace
