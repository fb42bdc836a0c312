/*
 * Feeds scenario text to the simulator through a temporary file, runs its commands and drains the
 * calling thread's message queue.
 */
#include "devhub/discovery/tests/support/sim_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/windows/winuser.h"
#include "sim/sim.h"

namespace testing_support {

void LoadWorld(const std::string& scenarioText) {
    char path[] = "/tmp/devhub-scenario-XXXXXX.scenario";
    // The 9 keeps the ".scenario" suffix out of the Xs that mkstemps replaces.
    const int fd = mkstemps(path, 9);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream file(path);
        file << scenarioText;
    }
    std::string error;
    const bool loaded = sim::LoadScenario(path, &error);
    // Removed before the assertion so a failed load leaves no file; an ASSERT here ends only this
    // helper, not the calling test.
    std::remove(path);
    ASSERT_TRUE(loaded) << error;
}

void RunSim(const std::string& command) {
    std::string output;
    ASSERT_TRUE(sim::RunCommand(command, &output)) << command << ": " << output;
}

void PumpMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace testing_support
