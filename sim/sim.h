// The simulated machine's face for programs, people and tests: choosing the
// world (a scenario) and driving it (plug, unplug, sleep, resume). The
// platform's device calls (setup service, notifications, kernel streaming)
// reach the same machine; product code never includes this header except
// where a person or a script steers the simulation.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

// Environment variable that names the scenario (a name from the scenario
// folder, or a file path) when nothing else chose one before first use.
inline constexpr const char* kScenarioEnvironmentVariable = "MX7700_SIM_SCENARIO";

// Replaces the simulated world with the scenario "name" (a file of the
// shipped scenario folder, without its ".scenario" ending) or the file at
// "path". On a malformed file nothing changes and *error says
// "<file>:<line>: <what is wrong>". Call before the first device call, or in
// tests between cases.
bool LoadScenario(const std::string& name_or_path, std::string* error);

// Runs one command of the simulated machine's command language ("plug NAME",
// "unplug NAME", "sleep", "resume", "devices", "help", ...; see
// CommandHelp()) and returns what it prints. Returns false for an unknown or
// malformed command, with the reason in *output. Call on the user-interface
// thread: notifications are delivered to windows from here.
bool RunCommand(const std::string& line, std::string* output);
std::string CommandHelp();

// How many times faster than real time the simulated machine's sound runs
// (MX7700_SIM_AUDIO_SPEED, "audio-speed N"); 1 in real time. A program may
// shorten the waits that only pace a person before the sound by it.
double AudioSpeed();

// Where a simulated camera points and what it delivered, read from the
// camera itself: for checks that a program really moved it.
struct CameraReading {
    std::string name;
    unsigned short vid = 0;
    unsigned short pid = 0;
    bool plugged = false;
    long pan = 0;   // degrees
    long tilt = 0;  // degrees
    long zoom = 0;  // 100 = widest
    bool moving = false;  // a relative pan or tilt is running
    bool has_zoom = false;
    unsigned long long frames = 0;  // pictures delivered since the world was loaded
    bool streaming = false;
    std::string in_use_by;  // empty when free
};

// The camera (a device with a video function) of that name, or nothing.
std::optional<CameraReading> ReadCamera(const std::string& name);
// Every camera of the world, in scenario order.
std::vector<CameraReading> ReadCameras();

}  // namespace sim
