// The first device call of a process loads the scenario the environment
// names. Kept in its own executable: it needs a machine nobody has used yet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace {

TEST(EnvironmentScenario, FirstDeviceCallLoadsTheNamedScenario) {
    setenv(sim::kScenarioEnvironmentVariable, "two-cameras", 1);
    EXPECT_EQ(simtest::WalkInterfaces(KSCATEGORY_VIDEO).size(), 2u);
    EXPECT_EQ(simtest::WalkInterfaces(GUID_DEVINTERFACE_HID).size(), 3u);
}

}  // namespace
