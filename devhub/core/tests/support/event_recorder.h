// A receiver of the core's events for tests: records them as trace lines
// and lets the test wait, with a deadline, until enough have arrived.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devhub/support/rk_device_manager_callback.h"
#include "include/devhub.h"

namespace devhub_test {

class EventRecorder : public IRKDeviceManagerCallback, public IOrvDeviceManagerEvents {
public:
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) override;
    LONG OnPowerEvent(LONG lFlags) override;
    LONG OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) override;
    LONG OnDeviceListReset() override;

    // Runs inside every event, before it is recorded (on the event's thread).
    std::function<void(const std::string&)> onEvent;

    std::vector<std::string> Lines() const;
    // True once at least n lines are recorded; false after timeoutMs.
    bool WaitForLines(size_t n, int timeoutMs = 10000) const;
    // True once a line equal to line is recorded; false after timeoutMs.
    bool WaitForLine(const std::string& line, int timeoutMs = 10000) const;
    void Clear();

private:
    LONG Add(std::string line);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

}  // namespace devhub_test
