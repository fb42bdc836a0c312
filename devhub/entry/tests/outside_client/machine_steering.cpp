/*
 * Carries out the outside client's steering calls by passing them to the simulator, the platform's
 * component runtime and the shared test helpers, so sources limited to the public folder never
 * include those headers. HangGuard holds its Watchdog through a unique_ptr, so its destructor is
 * defined here, where Watchdog is a complete type.
 */
#include "devhub/entry/tests/outside_client/machine_steering.h"

#include "platform/com/com_runtime.h"
#include "sim/sim.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

namespace outside_client {

bool RunMachineCommand(const std::string& command, std::string* output) { return sim::RunCommand(command, output); }

bool JoinComponentRuntime() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

void LeaveComponentRuntime() { CoUninitialize(); }

bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    return devhub_test::PumpMessagesUntil(done, timeoutMs);
}

HangGuard::HangGuard(int deadlineMs)
    : m_watchdog(std::make_unique<Watchdog>(std::chrono::milliseconds(deadlineMs), "outside client test")) {}

// Defaulted here rather than in the header, because destroying the unique_ptr needs Watchdog's
// full definition.
HangGuard::~HangGuard() = default;

}  // namespace outside_client
