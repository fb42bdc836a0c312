// Every shipped scenario of the simulated machine gives the device list its
// devices and installer values call for.
#include <gtest/gtest.h>

#include <algorithm>

#include "devhub/discovery/rk_service_helper.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "platform/types/wstr.h"
#include "sim/sim.h"

using namespace testing_support;

namespace {

// "<device>/<type>" with "*" for the maker's devices, " o<n>" for an OEM
// type, " np" for no grouping parent and " x<n>" for n excluding devices.
// The device is "pid_xxxx" of a USB device or "hdaudio".
std::string Signature(const RKDeviceInfoRecord& info) {
    // The path is lowercased so that "pid_" is found whatever the device reports. The 8 characters
    // taken are "pid_" plus four hex digits, for example "pid_0b21". Any path without "pid_" is
    // labelled "hdaudio".
    const std::string path = to_utf8(wstr_lower(info.szDevicePath));
    const size_t pid = path.find("pid_");
    std::string text = pid == std::string::npos ? "hdaudio" : path.substr(pid, 8);
    // For example, the camera's video function in the default world becomes "pid_0b21/2*".
    text += "/" + std::to_string(info.lDeviceType);
    if (info.lIsMakersDevice) text += "*";
    if (info.lOemDeviceType) text += " o" + std::to_string(info.lOemDeviceType);
    // A zero parent ID counts as having no grouping parent.
    if (!info.lParentId) text += " np";
    // Only nonzero slots count, so a device excluded by one other device gets " x1".
    const auto exclusions = std::count_if(std::begin(info.alExclusionIds), std::end(info.alExclusionIds),
                                          [](LONG lId) { return lId != 0; });
    if (exclusions) text += " x" + std::to_string(exclusions);
    return text;
}

// Pairs a scenario name with the signatures it should produce; order does not matter, but repeats
// do.
struct ScenarioCase {
    const char* scenario;
    std::vector<std::string> devices;
};

// These are building blocks that Join concatenates per scenario. "two-cameras" lists kCamera
// twice, so the comparison keeps duplicates rather than treating the lists as sets.
const std::vector<std::string> kCamera = {"pid_0b21/2*", "pid_0b21/6*"};
const std::vector<std::string> kPhone = {"pid_0b22/3*", "pid_0b22/8*", "pid_0b22/6*"};
const std::vector<std::string> kWebcam = {"pid_0110/2"};
const std::vector<std::string> kOnboard = {"hdaudio/3", "hdaudio/8"};
const std::vector<std::string> kKeyboard = {"pid_0e24/6"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ScenarioTest : public ::testing::TestWithParam<ScenarioCase> {};

// Loads the named scenario, reporting the loader's error text if it fails, then starts a fresh
// explorer and turns each listed ID into a signature. It uninitialises the explorer before
// comparing.
TEST_P(ScenarioTest, GivesTheExpectedDeviceList) {
    LogCapture log;
    std::string error;
    ASSERT_TRUE(sim::LoadScenario(GetParam().scenario, &error)) << error;
    CDevExplorer explorer;
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    std::vector<std::string> devices;
    for (LONG lId : ListIds(explorer)) devices.push_back(Signature(Info(explorer, lId)));
    explorer.Uninitialize();
    std::vector<std::string> expected = GetParam().devices;
    // Both sides are sorted, so the newest-first order of ListIds plays no part.
    std::sort(devices.begin(), devices.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(devices, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, ScenarioTest,
    ::testing::Values(
        ScenarioCase{"default", Join({kCamera, kPhone, kWebcam, kOnboard, kKeyboard})},
        ScenarioCase{"empty", {}},
        ScenarioCase{"no-camera", Join({kPhone, kWebcam, kOnboard, kKeyboard})},
        ScenarioCase{"camera-0b24", Join({{"pid_0b24/2*", "pid_0b24/6*"}, kPhone, kOnboard})},
        ScenarioCase{"camera-in-use", Join({kCamera, kPhone})},
        ScenarioCase{"two-cameras", Join({kCamera, kCamera, kPhone, kOnboard})},
        ScenarioCase{"unplugged", Join({kWebcam, kOnboard})},
        ScenarioCase{"speakerphone-no-speaker", Join({kCamera, {"pid_0b22/3*", "pid_0b22/6*"}, kOnboard})},
        ScenarioCase{"hidden-devices", {"pid_0b21/6*", "pid_0110/2"}},
        ScenarioCase{"grouping-depth", Join({{"pid_0b21/2* np", "pid_0b21/6* np"}, kPhone, kKeyboard})},
        ScenarioCase{"exclusions",
                     Join({{"pid_0b21/2* x1", "pid_0b21/6*"}, kPhone, kWebcam})},
        ScenarioCase{"custom-types",
                     {"pid_0b21/4*", "pid_0b21/6*", "pid_0b22/3 o3", "pid_0b22/8 o3", "pid_0b22/6 o3",
                      "pid_0110/1001*"}}),
    [](const ::testing::TestParamInfo<ScenarioCase>& info) {
        // Dashes become underscores because gtest parameter names may only hold letters, digits
        // and underscores; "no-camera", for example, becomes "no_camera".
        std::string name = info.param.scenario;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace
