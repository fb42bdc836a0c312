// A small world for the audio managers' tests: the simulated machine loaded
// from scenario lines with its clock sped up, the component runtime joined,
// and a real core initialised on this thread (which then owns the
// library's windows and must pump messages).
#pragma once

#include <functional>
#include <string>

#include "devhub/core/core_device_manager.h"

namespace audio_test {

class AudioWorld {
public:
    // Loads the world and starts the core; a failure fails the test.
    explicit AudioWorld(const std::string& scenario_lines, double speed = 10.0);
    ~AudioWorld();
    AudioWorld(const AudioWorld&) = delete;
    AudioWorld& operator=(const AudioWorld&) = delete;

    IRKDeviceManager* core() const { return m_core; }
    // The core's device ID of a class whose USB product ID is pid; 0 for none.
    LONG DeviceId(LONG device_class, ULONG pid) const;
    // The device-type manager of a class, as the core hands it out.
    void* TypeManager(LONG device_class) const;

private:
    IRKDeviceManager* m_core = nullptr;
};

void RunSimCommand(const std::string& line);
// Pumps this thread's messages until done() or the deadline (ms).
bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000);

}  // namespace audio_test
