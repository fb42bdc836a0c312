/*
 * Sets up and tears down the test world the header describes. The constructor joins the
 * multithreaded apartment, parses and loads the scenario, sets the simulated audio speed, and
 * creates and initialises the core. The destructor undoes these steps in reverse, pumping this
 * thread's messages briefly once the core is gone. DeviceId and TypeManager query the live core,
 * and the free helpers wrap the simulator's command runner and the shared message pump.
 */
#include "devhub/audio/tests/support/audio_world.h"

#include <gtest/gtest.h>

#include "include/devhub.h"
#include "platform/com/com_runtime.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "sim/sim.h"
#include "testing/message_pump.h"

namespace audio_test {

AudioWorld::AudioWorld(const std::string& scenario_lines, double speed) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    sim::Scenario scenario;
    std::string error;
    // EXPECT_TRUE does not stop construction, so a failed parse is reported and the scenario is
    // still loaded.
    EXPECT_TRUE(sim::ParseScenario(scenario_lines, "test", &scenario, &error)) << error;
    sim::machine().LoadScenario(scenario);
    sim::machine().audio().SetSpeed(speed);
    EXPECT_EQ(CreateCoreDeviceManager(&m_core), S_OK);
    // m_core stays null when creation fails, so Initialize is skipped.
    if (m_core) {
        EXPECT_EQ(m_core->Initialize(DT_VIDEO | DT_MICROPHONE | DT_SPEAKER), S_OK);
    }
}

AudioWorld::~AudioWorld() {
    if (m_core) DestroyCoreDeviceManager(m_core);
    // What the core posted to this thread's windows on the way out.
    devhub_test::PumpMessagesUntil([] { return false; }, 50);
    // Puts the simulated clock back to normal speed so a later test does not inherit the speed-up.
    sim::machine().audio().SetSpeed(1.0);
    CoUninitialize();
}

LONG AudioWorld::DeviceId(LONG device_class, ULONG pid) const {
    LONG count = 0;
    // No core or a failed count gives 0, the same answer as no match.
    if (!m_core || FAILED(m_core->GetDeviceCount(device_class, &count))) return 0;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        ULONG vid = 0, product = 0, rev = 0;
        if (SUCCEEDED(m_core->GetDeviceByIndex(device_class, i, &id)) &&
            SUCCEEDED(m_core->GetDeviceVidPidRev(id, &vid, &product, &rev)) && product == pid)
            return id;
    }
    return 0;
}

void* AudioWorld::TypeManager(LONG device_class) const {
    void* manager = nullptr;
    EXPECT_EQ(m_core->GetDeviceTypeManager(device_class, &manager), S_OK);
    return manager;
}

void RunSimCommand(const std::string& line) {
    std::string output;
    // ASSERT_TRUE in a void helper returns from the helper only, not from the calling test.
    ASSERT_TRUE(sim::RunCommand(line, &output)) << output;
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    return devhub_test::PumpMessagesUntil(done, timeout_ms);
}

}  // namespace audio_test
