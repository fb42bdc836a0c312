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
    unsigned volume_steps = 65535;   // audio: the hardware volumes' resolution
    bool noise_cancellation = true;  // speakerphone: its noise-cancellation interface
    std::optional<std::string> friendly_name;
    std::optional<std::string> manufacturer;  // of every function node
    std::vector<DriverValueSetting> driver_values;  // in line order; later ones win
    bool holder_other_user = false;  // camera: the holding program runs under another account
    std::optional<std::string> video_service;  // camera: the video function's driver service
    std::string packed_setting = "new";        // the maker's camera: "new", "old" or "none"
};

// The machine's own settings ("machine" lines): its operating system's
// version, its folders and the maker's software installed in them.
struct MachineSettings {
    DWORD os_major = 6;
    DWORD os_minor = 1;
    DWORD os_build = 7601;
    std::optional<std::string> system_folder = "C:\\Windows\\System32";  // none: the lookup fails
    std::optional<std::string> common_files = "C:\\Program Files\\Common Files";
    // The maker's effect libraries under <common files>\Deduder\NBVFX.
    std::vector<std::string> effect_libraries = {"Pindara.dll", "Quorbex.dll", "Tarnix.dll", "Welbrin.dll"};
    bool page_program = true;  // "OrvDPPApp.exe" in the system folder
    bool endpoint_services = true;  // the audio endpoint services exist
};

struct Scenario {
    std::string source;  // file the scenario came from, for messages
    std::vector<ScenarioDevice> devices;
    MachineSettings machine;
};

}  // namespace sim
