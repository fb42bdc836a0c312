// Reading the simulated machine's "devices" listing.
#include <gtest/gtest.h>

#include "sim/window/sim_device_list.h"

namespace sim::window {
namespace {

// Each case is one listing line. The name is its first word, with leading spaces and a trailing
// colon dropped, and the details are the rest with inner spacing kept. plugged stays empty when no
// plug word appears, as for "in-use" or a lone name.
TEST(SimDeviceListTest, ReadsNamesAndStatesOfDeviceLines) {
    struct Case {
        const char* line;
        const char* name;
        const char* details;
        std::optional<bool> plugged;
        // Defaults to nullopt, so only the last two cases spell it out. "free" expects an empty
        // holder, "in-use-by=" expects the name after it, and a plain "in use" expects none.
        std::optional<std::string> held_by = std::nullopt;
    };
    const Case cases[] = {
        {"cam1  camera 2f7a:0b21  plugged", "cam1", "camera 2f7a:0b21  plugged", true},
        {"  phone1 speakerphone unplugged", "phone1", "speakerphone unplugged", false},
        {"cam2: camera (unplugged)", "cam2", "camera (unplugged)", false},
        {"cam3 camera plugged=no", "cam3", "camera plugged=no", false},
        {"cam4 camera plugged=1", "cam4", "camera plugged=1", true},
        {"hid1 hid in-use", "hid1", "hid in-use", std::nullopt},
        {"lonely", "lonely", "", std::nullopt},
        {"camera           mx7700-camera        2F7A:0B21  plugged  in use", "camera",
         "mx7700-camera        2F7A:0B21  plugged  in use", true},
        {"camera  mx7700-camera  2F7A:0B21  plugged  free", "camera", "mx7700-camera  2F7A:0B21  plugged  free", true,
         ""},
        {"webcam  webcam  1E4E:0110  unplugged  in-use-by=meeting-app", "webcam",
         "webcam  1E4E:0110  unplugged  in-use-by=meeting-app", false, "meeting-app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto rows = ParseSimDeviceList(c.line).devices;
        // Each case must read as exactly one row, so a line taken as a heading or note fails here
        // before any field is compared.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.name);
        EXPECT_EQ(rows[0].details, c.details);
        EXPECT_EQ(rows[0].plugged, c.plugged);
        EXPECT_EQ(rows[0].held_by, c.held_by);
    }
}

TEST(SimDeviceListTest, KeepsNotesAndSkipsBlankPlaceholderAndHeadingLines) {
    // The listing mixes a heading, a blank line, a whitespace-only line, a CRLF ending and a "#"
    // note. Only the two device lines become rows, the CRLF line still reads as plugged, and the
    // note loses its "# " prefix.
    const auto listing = ParseSimDeviceList(
        "Devices:\n\ncam1 camera plugged\r\n\t\nmic1 mic unplugged\n# the machine is asleep\n");
    ASSERT_EQ(listing.devices.size(), 2u);
    EXPECT_EQ(listing.devices[0].name, "cam1");
    EXPECT_EQ(listing.devices[0].plugged, true);
    EXPECT_EQ(listing.devices[1].name, "mic1");
    EXPECT_EQ(listing.devices[1].plugged, false);
    EXPECT_EQ(listing.notes, std::vector<std::string>{"the machine is asleep"});

    // "(no devices)" is a placeholder and not a device named "(no", so no rows come back while the
    // power note is still kept.
    const auto empty = ParseSimDeviceList("(no devices)\n# the machine is awake\n");
    EXPECT_TRUE(empty.devices.empty());
    EXPECT_EQ(empty.notes, std::vector<std::string>{"the machine is awake"});
}

}  // namespace
}  // namespace sim::window
