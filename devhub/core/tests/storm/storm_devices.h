// The default world's devices that the storms plug and unplug, and the
// classes each one reports (the keyboard stays; HID is outside the client's
// mask), shared by the storm tests so that they storm the same machine.
#pragma once

#include <cstddef>
#include <iterator>

namespace devhub_test {

struct StormDevice {
    const char* name;
    int video;
    int microphones;
    int speakers;
};
inline constexpr StormDevice kStormDevices[] = {
    {"camera", 1, 0, 0}, {"speakerphone", 0, 1, 1}, {"webcam", 1, 0, 0}, {"onboard-audio", 0, 1, 1}};
inline constexpr std::size_t kStormDeviceCount = std::size(kStormDevices);

// How many devices of each class the plugged ones report together.
struct StormClassCounts {
    int video = 0;
    int microphones = 0;
    int speakers = 0;
};
inline StormClassCounts CountClasses(const bool (&plugged)[kStormDeviceCount]) {
    StormClassCounts counts;
    for (std::size_t i = 0; i < kStormDeviceCount; ++i) {
        if (!plugged[i]) continue;
        counts.video += kStormDevices[i].video;
        counts.microphones += kStormDevices[i].microphones;
        counts.speakers += kStormDevices[i].speakers;
    }
    return counts;
}

}  // namespace devhub_test
