// The camera part's fixed rules: effect availability by platform version and
// installed library, device-path comparison, and the category and event
// tables.
#include <gtest/gtest.h>

#include <string>

#include "devhub/camera/camera_property_sets.h"
#include "devhub/camera/device_interface_path.h"
#include "devhub/support/effect_availability.h"
#include "platform/ks/ks.h"
#include "platform/types/guid.h"
#include "sim/tests/world_fixture.h"

namespace {

// One row of the parameterised test. The name becomes the test name, the machine line builds the
// simulated machine, the effect name may be null, and expected is the availability that must be
// written.
struct EffectCase {
    const char* name;
    const char* machine;  // the scenario's machine line
    const char16_t* effect;
    SHORT expected;
};

// Makes gtest print a failing parameter as its case name instead of its raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class EffectAvailabilityTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectAvailabilityTest, AnswersByVersionAndInstalledLibrary) {
    const EffectCase& c = GetParam();
    simtest::UseWorld(c.machine);
    // The result is seeded with 7, so a case passes only if the call writes the result itself.
    SHORT result = 7;
    // S_OK is expected in every row, even for a null name. Unavailability shows up only in the
    // result value, never in the return code.
    EXPECT_EQ(S_OK, CheckEffectAvailability(c.effect, 0x2F7A, 0x0B21, 0x0100, &result));
    EXPECT_EQ(c.expected, result);
}

// 240 characters: a folder that exists, but with "\\Deduder\\NBVFX\\..." no path.
const std::string kLongFolderLine = "machine common-files=C:\\" + std::string(237, 'x') + "\n";

// Short aliases keep each table row on one line.
constexpr SHORT kYes = kEffectAvailable;
constexpr SHORT kNo = kEffectNotAvailable;

// The generator names each test after its case name, so names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectAvailabilityTest,
    ::testing::Values(
        EffectCase{"LumexInstalled", "", u"Lumex", kYes},
        EffectCase{"LumexWithoutItsLibrary", "machine effect-libraries=Quorbex.dll\n", u"Lumex", kNo},
        EffectCase{"HushframeHasItsOwnLibrary", "machine effect-libraries=Quorbex.dll\n", u"Hushframe", kYes},
        EffectCase{"MirrimRestrictedOn62", "machine os-version=6.2\n", u"Mirrim", kNo},
        EffectCase{"Tomra10NotRestrictedOn62", "machine os-version=6.2\n", u"Tomra 1.0", kYes},
        EffectCase{"Tomra10On62WithoutItsLibrary", "machine os-version=6.2 effect-libraries=none\n", u"Tomra 1.0", kNo},
        EffectCase{"MirrimOn63", "machine os-version=6.3\n", u"Mirrim", kYes},
        // Small letters match neither list: the folder itself is tested.
        EffectCase{"SmallLettersOn62", "machine os-version=6.2\n", u"mirrim", kYes},
        EffectCase{"UnknownNameTestsTheFolder", "machine effect-libraries=none\n", u"NoiseCancel", kYes},
        EffectCase{"NoCommonFolder", "machine common-files=none\n", u"Lumex", kNo},
        EffectCase{"NoName", "", nullptr, kNo},
        // A folder so long that the library's path cannot be joined to it:
        // the folder alone is not taken for the library.
        EffectCase{"PathThatCannotBeJoined", kLongFolderLine.c_str(), u"VEILSCOPE", kNo}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// A null result pointer is refused with E_FAIL, whatever the effect name.
TEST(EffectAvailability, ANullResultIsRefusedAndTouchesNothing) {
    EXPECT_EQ(E_FAIL, CheckEffectAvailability(u"Lumex", 0, 0, 0, nullptr));
}

// The rows show the rules: letter case is ignored, and a different reference string after the last
// backslash still counts as the same interface. A different instance part counts as different. A
// path with a reference string never matches one without it, and empty or null paths never match
// anything.
TEST(DeviceInterfacePaths, SameInterfaceRules) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        bool same;
    };
    const Case cases[] = {
        {u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1&0&0000#{65e8773d}\\global",
         u"\\\\?\\USB#VID_2F7A&PID_0B21&MI_00#6&1&0&0000#{65E8773D}\\GLOBAL", true},
        {u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1&0&0000#{65e8773d}\\global",
         u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1&0&0000#{65e8773d}\\other", true},
        {u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1&0&0000#{65e8773d}\\global",
         u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&2&0&0000#{65e8773d}\\global", false},
        // Neither has a reference string: only the whole paths count.
        {u"\\\\?\\hid#vid_2f7a&pid_0b21#7&1&0&0000#{4d1e55b2}", u"\\\\?\\hid#vid_1a2c&pid_0e24#7&9&0&0000#{4d1e55b2}",
         false},
        {u"\\\\?\\hid#vid_2f7a&pid_0b21#7&1&0&0000#{4d1e55b2}", u"\\\\?\\hid#vid_2f7a&pid_0b21#7&1&0&0000#{4d1e55b2}",
         true},
        {u"\\\\?\\usb#a#{x}\\global", u"\\\\?\\usb#a#{x}", false},
        {u"", u"", false},
        {nullptr, u"\\\\?\\usb#a#{x}\\global", false},
    };
    for (const Case& c : cases) {
        // Only the first path can be null in the table, so only it is replaced with "(null)" for
        // printing.
        EXPECT_EQ(c.same, IsSameDeviceInterface(c.first, c.second)) << to_utf8(c.first ? c.first : u"(null)") << " / "
                                                                     << to_utf8(c.second);
        // Swapping the arguments checks that the comparison gives the same answer both ways.
        EXPECT_EQ(c.same, IsSameDeviceInterface(c.second, c.first));
    }
}

TEST(CameraTables, CategoriesAndEvents) {
    // Types 9, 11 and -1 have no property set, although type 9 does have an event below.
    EXPECT_EQ(nullptr, CameraPropertySet(9));
    EXPECT_EQ(nullptr, CameraPropertySet(11));
    EXPECT_EQ(nullptr, CameraPropertySet(-1));
    ASSERT_NE(nullptr, CameraPropertySet(3));
    EXPECT_EQ(PROPSETID_VIDCAP_CAMERACONTROL, *CameraPropertySet(3));
    // Compared through guid_format, so the expected value can be written as text.
    EXPECT_EQ("{66E0977C-FC8E-4973-B639-765E1D8ACA07}", guid_format(*CameraPropertySet(6)));
    struct Case {
        LONG type;
        const char* set;
        ULONG id;
    };
    const Case cases[] = {{1, "{C39195D1-FB0B-4DDE-BFA6-4E7AA321B4BC}", 23}, {3, "{C39195D1-FB0B-4DDE-BFA6-4E7AA321B4BC}", 3},
                          {5, "{D5173150-4A9E-42B2-83C2-B1ADEA760C4F}", 19}, {6, "{66E0977C-FC8E-4973-B639-765E1D8ACA07}", 26},
                          {9, "{7E3DA7C1-D1B5-11D0-8B18-00AA00CF90F9}", 77}, {10, "{C7251031-C060-4C33-A6D9-8824824CFD4D}", 22}};
    for (const Case& c : cases) {
        GUID set{};
        ULONG id = 0;
        // The same 77 is passed for every type. Only type 9 expects id 77, so for that type the id
        // is taken from the argument, while the other types return fixed ids.
        ASSERT_TRUE(CameraEvent(c.type, 77, &set, &id)) << c.type;
        EXPECT_EQ(c.set, guid_format(set)) << c.type;
        EXPECT_EQ(c.id, id) << c.type;
    }
    GUID set{};
    ULONG id = 0;
    // Types 0 and 11 are outside the event table, so the call answers false.
    EXPECT_FALSE(CameraEvent(0, 1, &set, &id));
    EXPECT_FALSE(CameraEvent(11, 1, &set, &id));
}

}  // namespace
