// Records what a microphone or speaker manager tells its callbacks, as
// lines ("property 3 7 32768", "arrival 7", "sound 7 finished"), on the
// thread that pumps.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "devhub/audio/speaker_device_manager_interface.h"
#include "include/devhub.h"

namespace audio_test {

// Implements both the microphone and the speaker callback interfaces, so one log can be registered
// with either manager; each callback turns its arguments into one space-separated line.
class CallbackLog : public IMicrophoneDeviceManagerCallback, public ISpeakerDeviceManagerCallback {
public:
    void OnDevicePropertyChanged(LONG lDeviceId, LONG prop, LONG value) override {
        Add("property " + std::to_string(lDeviceId) + " " + std::to_string(prop) + " " + std::to_string(value));
    }
    void OnDeviceArrival(LONG lDeviceId) override { Add("arrival " + std::to_string(lDeviceId)); }
    void OnDeviceRemoval(LONG lDeviceId) override { Add("removal " + std::to_string(lDeviceId)); }
    void OnSoundEvent(LONG lDeviceId, BOOL bFinished) override {
        Add("sound " + std::to_string(lDeviceId) + (bFinished ? " finished" : " started"));
    }

    // Returns a copy taken under the lock, so a caller can go through it while callbacks keep
    // appending.
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // A line counts when it starts with prefix: rfind(prefix, 0) only matches at position 0. An
    // empty prefix counts every line.
    size_t Count(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        size_t count = 0;
        for (const std::string& line : m_lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The lines starting with prefix.
    std::vector<std::string> With(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        for (const std::string& line : m_lines)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    // Every access to m_lines takes m_mutex, including this append from the callbacks and the
    // reads in the queries above.
    void Add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace audio_test
