/*
 * Turns each core event into a trace line: its name followed by its numbers, so an arrival of
 * device 3 with type 1 becomes "arrival 3 1". Extended events keep only their name. Add runs the
 * onEvent hook, appends the line under the mutex and wakes the waiters. WaitForLines and
 * WaitForLine block on the same condition variable and recheck their predicate after each added
 * line until it holds or the timeout passes.
 */
#include "devhub/core/tests/support/event_recorder.h"

#include <algorithm>
#include <chrono>

namespace devhub_test {

namespace {
std::string Join(std::initializer_list<LONG> values) {
    std::string text;
    // Each value is preceded by a space, so "power" + Join({64}) is "power 64".
    for (LONG value : values) text += " " + std::to_string(value);
    return text;
}
}  // namespace

LONG EventRecorder::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    return Add("arrival" + Join({lDeviceId, lDeviceType}));
}
LONG EventRecorder::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    return Add("removal" + Join({lDeviceId, lDeviceType}));
}
LONG EventRecorder::OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) {
    return Add("pnp" + Join({lDeviceId, lDeviceType, lEvent}));
}
LONG EventRecorder::OnPowerEvent(LONG lFlags) { return Add("power" + Join({lFlags})); }
LONG EventRecorder::OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) { return Add("extended"); }
LONG EventRecorder::OnDeviceListReset() { return Add("reset"); }

LONG EventRecorder::Add(std::string line) {
    // The hook runs first, so that a waiter for the line sees its effects.
    if (onEvent) onEvent(line);
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    // Notified after the lock is dropped, so a woken waiter can take the mutex at once and
    // recheck.
    m_changed.notify_all();
    return 0;
}

std::vector<std::string> EventRecorder::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool EventRecorder::WaitForLines(size_t n, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate returns the predicate's last value, so the call is true if n lines
    // arrived by the deadline. With n = 0 it returns true at once.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_lines.size() >= n; });
}

bool EventRecorder::WaitForLine(const std::string& line, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
}

void EventRecorder::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace devhub_test
