// A parsed scenario: the devices of a simulated world, one per "device" line,
// with the settings the line gave. Built by ParseScenario, turned into a
// device tree by World.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types/wintypes.h"

namespace sim {

// One value the maker's installer writes into a function's driver key.
// "function" limits it to one function of the device ("video", "audio",
// "hid"); empty means every function. No data means "do not write it".
struct DriverValueSetting {
    std::string function;
    std::string value_name;
    DWORD type = 0;
    std::optional<std::vector<BYTE>> data;
};

struct ScenarioDevice {
    int line = 0;
    std::string model;
    std::string name;  // empty until ParseScenario picks the default
    std::optional<WORD> vid;
    std::optional<WORD> pid;
    std::optional<WORD> rev;
    bool speaker = true;
    bool unplugged = false;
    std::string in_use_by;  // the application holding the camera; empty when free
    bool zoom = true;       // camera: the lens zooms
    std::vector<std::string> effects;
    // Audio: the microphone ("ok", "muted", "stalled"), a device that will
    // not start streaming, a loudspeaker that never reaches the microphone.
    std::string mic = "ok";
    bool audio_start_fails = false;
    bool loop_broken = false;
    std::optional<std::string> friendly_name;
    std::optional<std::string> manufacturer;  // of every function node
    std::vector<DriverValueSetting> driver_values;  // in line order; later ones win
};

struct Scenario {
    std::string source;  // file the scenario came from, for messages
    std::vector<ScenarioDevice> devices;
};

}  // namespace sim
