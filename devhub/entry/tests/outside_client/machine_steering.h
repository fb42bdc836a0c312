// The simulated machine and this thread's message loop, for the outside
// client test: its own sources see only the public folder, so whatever needs
// the rest of the tree is reached through these two calls.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Watchdog;

namespace outside_client {

// Runs one command of the simulated machine ("unplug camera", "resume").
// False, with the reason in *output, when the machine refuses it.
bool RunMachineCommand(const std::string& command, std::string* output);

// Joins this thread to the platform's component runtime (CoInitializeEx),
// as a client must before it asks for the camera or microphone object;
// false when it cannot. Each success is balanced by LeaveComponentRuntime.
bool JoinComponentRuntime();
void LeaveComponentRuntime();

// Dispatches this thread's window messages, as a client thread of the
// library must, until done() holds; false after timeoutMs.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

// The shared watchdog: unless destroyed within deadlineMs, it names the test
// that hung and aborts the process.
class HangGuard {
public:
    explicit HangGuard(int deadlineMs);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::unique_ptr<Watchdog> m_watchdog;
};

}  // namespace outside_client
