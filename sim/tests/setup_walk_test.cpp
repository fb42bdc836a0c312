// The default world as the setup service shows it: interfaces per class and
// category, their paths, device properties, driver keys and the device tree.
#include <gtest/gtest.h>

#include "platform/types/wstr.h"
#include "sim/tests/world_fixture.h"

namespace {

using simtest::Label;
using simtest::OpenedInterface;
using simtest::WalkInterfaces;

// These are the labels of a category's interfaces in walk order. Comparing whole vectors checks
// both membership and order at once.
std::vector<std::string> Labels(const GUID& category) {
    std::vector<std::string> labels;
    for (const auto& interface : WalkInterfaces(category)) labels.push_back(Label(interface.path));
    return labels;
}

// This is the camera's capture interface path, opened by several tests below. The "\\global"
// suffix is part of the expected form.
const std::u16string kCameraCapture =
    u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1a2b3c4d&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";

TEST(DefaultWorld, ListsEachClassInScenarioOrder) {
    struct Case {
        const char* name;
        GUID category;
        std::vector<std::string> labels;
    };
    // A device appears under every category it has an interface in. For example, 0b21 shows up in
    // capture, video and hid.
    const Case cases[] = {
        {"capture", KSCATEGORY_CAPTURE, {"0b21/capture", "0b22/capture", "0110/capture", "5043/capture"}},
        {"render", KSCATEGORY_RENDER, {"0b22/render", "5043/render"}},
        {"video", KSCATEGORY_VIDEO, {"0b21/video", "0110/video"}},
        {"audio", KSCATEGORY_AUDIO, {"0b22/audio", "5043/audio"}},
        {"hid", GUID_DEVINTERFACE_HID, {"0b21/hid", "0b22/hid", "0e24/hid"}},
    };
    // The case name is attached to the failure message so that a mismatch shows which category
    // broke.
    for (const Case& c : cases) EXPECT_EQ(Labels(c.category), c.labels) << c.name;
}

TEST(DefaultWorld, InterfacePathsHaveThePlatformForm) {
    auto capture = WalkInterfaces(KSCATEGORY_CAPTURE);
    ASSERT_FALSE(capture.empty());
    // The first capture interface must be the camera's, with this exact path and casing.
    EXPECT_EQ(capture[0].path, kCameraCapture);
    // The flags must be exactly SPINT_ACTIVE, with no other bits set.
    EXPECT_EQ(capture[0].flags, SPINT_ACTIVE);
    auto hid = WalkInterfaces(GUID_DEVINTERFACE_HID);
    ASSERT_FALSE(hid.empty());
    // HID paths use the hid# enumerator and their own instance part, not the usb# form.
    EXPECT_EQ(to_utf8(hid[0].path),
              "\\\\?\\hid#vid_2f7a&pid_0b21&mi_03#7&2c3d4e5f&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
}

// A device's interfaces in several categories belong to one device instance:
// that is how software learns that a capture interface is a video one.
TEST(DefaultWorld, CategorySetsHoldTheDevicesOfTheirInterfaces) {
    auto capture = WalkInterfaces(KSCATEGORY_CAPTURE);
    // WalkDevices lists the device instances of a category set, one per device rather than per
    // interface.
    auto video = simtest::WalkDevices(&KSCATEGORY_VIDEO, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    auto audio = simtest::WalkDevices(&KSCATEGORY_AUDIO, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_EQ(capture.size(), 4u);
    ASSERT_EQ(video.size(), 2u);
    ASSERT_EQ(audio.size(), 2u);
    // Matching instances pair each video and audio device with the capture interface it owns, in
    // the same order.
    EXPECT_EQ(video[0], capture[0].devinst);
    EXPECT_EQ(audio[0], capture[1].devinst);
    EXPECT_EQ(video[1], capture[2].devinst);
    EXPECT_EQ(audio[1], capture[3].devinst);
    auto render = WalkInterfaces(KSCATEGORY_RENDER);
    // Render index 0 and capture index 1 both resolve to one devinst.
    EXPECT_EQ(render[0].devinst, capture[1].devinst) << "the speakerphone's capture and render share a device";
}

TEST(DefaultWorld, DevicePropertiesOfTheCamera) {
    OpenedInterface camera(kCameraCapture);
    // REG_MULTI_SZ properties come back joined with '|', in their stored order.
    EXPECT_EQ(camera.TextProperty(SPDRP_HARDWAREID), "USB\\VID_2F7A&PID_0B21&REV_0100&MI_00|USB\\VID_2F7A&PID_0B21&MI_00");
    EXPECT_EQ(camera.TextProperty(SPDRP_DEVICEDESC), "Auditron MX7700 Camera");
    EXPECT_EQ(camera.TextProperty(SPDRP_MFG), "Orvane");
    EXPECT_EQ(camera.TextProperty(SPDRP_SERVICE), "usbvideo");
    EXPECT_EQ(camera.TextProperty(SPDRP_CLASSGUID), "{6bdd1fc6-810f-11d0-bec7-08002be2092f}");
    EXPECT_EQ(camera.TextProperty(SPDRP_DRIVER), "{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\0000");
    // An unknown property code gives TextProperty's "error N" text, with N being
    // ERROR_INVALID_REG_PROPERTY.
    EXPECT_EQ(camera.TextProperty(0x7777), "error " + std::to_string(ERROR_INVALID_REG_PROPERTY));
}

TEST(DefaultWorld, PropertySizeQueryReportsTheSize) {
    OpenedInterface camera(kCameraCapture);
    DWORD type = 0, size = 0;
    // The size query passes no buffer. It must fail, yet still report the type and the size.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(camera.set(), camera.device(), SPDRP_DEVICEDESC, &type, nullptr,
                                                   0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(type, REG_SZ);
    // sizeof on a char16_t literal counts the terminator, so a 22-character description needs (22
    // + 1) × 2 = 46 bytes.
    EXPECT_EQ(size, sizeof(u"Auditron MX7700 Camera"));
    // A buffer that is present but too small fails the same way as a missing one.
    BYTE small[8];
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(camera.set(), camera.device(), SPDRP_DEVICEDESC, &type, small,
                                                   sizeof small, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(DefaultWorld, DriverKeysCarryTheInstallerValuesOnlyForTheMakersDevices) {
    struct Case {
        const char* label;
        // nullopt means the value is absent from the driver key. A number means the value is
        // present as a REG_DWORD.
        std::optional<DWORD> noenum, oemtype, isorv, depth, customtype;
    };
    // Only the 0b21 and 0b22 devices carry the values. The 0110 and 0e24 devices have driver keys
    // without them.
    const Case cases[] = {
        {"0b21/capture", 0, 0, 1, 1, std::nullopt},
        {"0b21/hid", 0, 0, 1, 1, std::nullopt},
        {"0b22/render", 0, 0, 1, 1, std::nullopt},
        {"0110/capture", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"0e24/hid", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    std::vector<simtest::WalkedInterface> all;
    // All three categories are walked so that each case's label, whether capture, render or hid,
    // can be found in a single list.
    for (const GUID& category : {KSCATEGORY_CAPTURE, KSCATEGORY_RENDER, GUID_DEVINTERFACE_HID})
        for (auto& interface : WalkInterfaces(category)) all.push_back(interface);
    for (const Case& c : cases) {
        auto found = std::find_if(all.begin(), all.end(), [&](auto& i) { return Label(i.path) == c.label; });
        ASSERT_NE(found, all.end()) << c.label;
        // The interface is reopened by path so that its own set yields the device record
        // DriverDword needs.
        OpenedInterface device(found->path);
        EXPECT_EQ(device.DriverDword("PelloraNoEnum"), c.noenum) << c.label;
        EXPECT_EQ(device.DriverDword("PelloraOEMType"), c.oemtype) << c.label;
        EXPECT_EQ(device.DriverDword("PelloraIsOrvDev"), c.isorv) << c.label;
        EXPECT_EQ(device.DriverDword("PelloraDevDepth"), c.depth) << c.label;
        EXPECT_EQ(device.DriverDword("PelloraCustomDevType"), c.customtype) << c.label;
    }
}

TEST(DefaultWorld, InterfaceKeyHoldsTheFriendlyName) {
    OpenedInterface camera(kCameraCapture);
    // This opens the interface's own key, which is separate from the device's driver key.
    HKEY key = SetupDiOpenDeviceInterfaceRegKey(camera.set(), camera.interface(), 0, KEY_QUERY_VALUE);
    ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    WCHAR name[200] = {};
    // size is passed in bytes, so the WCHAR array's full byte size is given here rather than its
    // length.
    DWORD type = 0, size = sizeof name;
    EXPECT_EQ(RegQueryValueExW(key, u"FriendlyName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(to_utf8(name), "Auditron MX7700 Camera");
    RegCloseKey(key);
}

// A USB device's video function hangs under its composite node; its HID
// collection one level deeper, under a USB interface node of its own. Above
// the composite node are the root hub, the controller and the root, which has
// no parent.
TEST(DefaultWorld, DeviceTreeGroupsAUsbDevicesFunctions) {
    auto capture = WalkInterfaces(KSCATEGORY_CAPTURE);
    auto hid = WalkInterfaces(GUID_DEVINTERFACE_HID);
    DEVINST camera_parent = 0, hid_parent = 0, speaker_parent = 0;
    // One parent step up from the camera's devinst.
    ASSERT_EQ(CM_Get_Parent(&camera_parent, capture[0].devinst, 0), CR_SUCCESS);
    ASSERT_EQ(CM_Get_Parent(&hid_parent, hid[0].devinst, 0), CR_SUCCESS);
    ASSERT_EQ(CM_Get_Parent(&speaker_parent, capture[1].devinst, 0), CR_SUCCESS);
    DEVINST hid_interface_parent = 0;
    // The HID collection's grandparent is the camera's parent, which is the extra level the
    // comment above describes.
    ASSERT_EQ(CM_Get_Parent(&hid_interface_parent, hid_parent, 0), CR_SUCCESS);
    EXPECT_NE(camera_parent, hid_parent);
    EXPECT_EQ(camera_parent, hid_interface_parent);
    // The speakerphone hangs under a different composite node than the camera.
    EXPECT_NE(camera_parent, speaker_parent);
    DEVINST node = camera_parent;
    int levels = 0;
    // This counts successful parent steps until the call fails, which leaves node at the root.
    for (DEVINST up = 0; CM_Get_Parent(&up, node, 0) == CR_SUCCESS; node = up) ++levels;
    EXPECT_EQ(levels, 3) << "composite -> root hub -> controller -> root";
    DEVINST up = 0;
    // The root exists but has no parent, so it reports no such devnode rather than invalid.
    EXPECT_EQ(CM_Get_Parent(&up, node, 0), CR_NO_SUCH_DEVNODE);
    // Both 0 and an instance number that was never issued are rejected as invalid devnodes.
    EXPECT_EQ(CM_Get_Parent(&up, 0, 0), CR_INVALID_DEVNODE);
    EXPECT_EQ(CM_Get_Parent(&up, 99999, 0), CR_INVALID_DEVNODE);
    // A null output pointer is checked and rejected.
    EXPECT_EQ(CM_Get_Parent(nullptr, node, 0), CR_INVALID_POINTER);
}

TEST(DefaultWorld, SetupClassSetsListDevicesNotInterfaces) {
    const GUID image = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
    // Without DIGCF_DEVICEINTERFACE the GUID is taken as a setup class, and the set holds two
    // devices of it.
    EXPECT_EQ(simtest::WalkDevices(&image, DIGCF_PRESENT).size(), 2u);
    // DIGCF_ALLCLASSES takes no class and lists every present device, more than ten in the default
    // world.
    EXPECT_GT(simtest::WalkDevices(nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES).size(), 10u);
}

}  // namespace
