// Builds the simulated machine's world for a test from scenario lines and
// drives it with the machine's command language.
#pragma once

#include <string>

namespace testing_support {

// The five devices of the shipped default world, one scenario line each.
inline constexpr const char* kDefaultWorld =
    "device mx7700-camera\n"
    "device mx7700-speakerphone\n"
    "device webcam\n"
    "device onboard-audio\n"
    "device keyboard\n";

// Replaces the world with the scenario text; fails the test on a bad text.
void LoadWorld(const std::string& scenarioText);

// Runs one machine command ("plug camera", "resume", ...) on the calling
// thread, where the notifications are delivered; fails the test on an error.
void RunSim(const std::string& command);

// Lets the calling thread handle everything posted to its windows.
void PumpMessages();

}  // namespace testing_support
