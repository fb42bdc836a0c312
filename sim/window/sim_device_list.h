// Reads the simulated machine's "devices" listing into rows the "Simulated
// devices" window can show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::window {

struct SimDeviceRow {
    std::string name;         // what "plug NAME" / "unplug NAME" take
    std::string details;      // the rest of the line, shown as it is
    std::optional<bool> plugged;  // unknown when the line does not say
    // Cameras: "free" (empty) or "in-use-by=NAME" (NAME); nothing for others.
    std::optional<std::string> held_by;
};

struct SimDeviceListing {
    std::vector<SimDeviceRow> devices;
    std::vector<std::string> notes;  // "# ..." lines, e.g. the power state
};

// One row per device line: the first word is the name, a word "plugged" or
// "unplugged" (also "plugged=yes/no/1/0/true/false") gives the state. Lines
// starting with '#' are notes; blank lines, "(...)" placeholders and heading
// lines ending in ':' are skipped. A camera's word "free" or "in-use-by=NAME"
// says who holds it. Unknown words stay in the details, so a
// changed listing still shows.
SimDeviceListing ParseSimDeviceList(std::string_view listing);

}  // namespace sim::window
