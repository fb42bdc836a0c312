// Scenario files named from outside: only a regular file of bounded size is
// read. Anything else is refused at once with the file name and the reason,
// through the API and the "scenario" command alike, and the world stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/machine/scenario_parser.h"
#include "sim/machine/world.h"
#include "sim/sim.h"
#include "testing/watchdog.h"

namespace {

class ScenarioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char root[] = "/tmp/sim-scenario-file-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        m_root = root;
        std::string error;
        ASSERT_TRUE(sim::LoadScenario(Write("world.scenario", "device webcam\n"), &error)) << error;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = m_root + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string Devices() {
        std::string output;
        sim::RunCommand("devices", &output);
        return output;
    }

    std::string m_root;
};

// A scenario of exactly the limit, made of comment lines no longer than a
// line may be.
std::string CommentsOfSize(size_t bytes) {
    const std::string line = "# " + std::string(98, '-') + "\n";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    if (text.size() < bytes) text += "#" + std::string(bytes - text.size() - 1, '-');
    return text;
}

// The largest scenario a file may hold, of the shortest device lines, read
// and built into a world: every device is named, numbered in order.
TEST_F(ScenarioFileTest, AScenarioOfTheLargestSizeLoads) {
    Watchdog watchdog(std::chrono::seconds(100), "loading a scenario of the largest size");
    const std::string line = "device webcam\n";
    std::string text;
    while (text.size() + line.size() <= sim::kMaxScenarioBytes) text += line;
    const size_t count = text.size() / line.size();
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ReadScenarioFile(Write("largest.scenario", text), &scenario, &error)) << error;
    const std::shared_ptr<const sim::World> world = sim::World::Build(scenario);
    const std::vector<sim::SimDevice>& devices = world->devices();
    ASSERT_EQ(devices.size(), count);
    EXPECT_EQ(devices.front().name, "webcam");
    EXPECT_EQ(devices[1].name, "webcam2");
    EXPECT_EQ(devices.back().name, "webcam" + std::to_string(count));
    EXPECT_NE(world->FindDevice("webcam" + std::to_string(count / 2)), nullptr);
}

TEST_F(ScenarioFileTest, WhatIsNotARegularFileOfBoundedSizeIsRefused) {
    Watchdog watchdog(std::chrono::seconds(20), "scenario files");
    const std::string pipe = m_root + "/pipe.scenario";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = m_root + "/folder.scenario";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string limit = std::to_string(sim::kMaxScenarioBytes);
    struct Case {
        const char* label;
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"missing", m_root + "/none.scenario", m_root + "/none.scenario: cannot be read: No such file or directory"},
        {"named pipe without a writer", pipe, pipe + ": not a regular file (a named pipe)"},
        {"folder", folder, folder + ": not a regular file (a folder)"},
        {"endless device", "/dev/zero", "/dev/zero: not a regular file (a character device)"},
        {"one byte too large", Write("big.scenario", CommentsOfSize(sim::kMaxScenarioBytes + 1)),
         m_root + "/big.scenario: too large (more than " + limit + " bytes)"},
        {"escape sequence in the name", m_root + "/\x1b[2J.scenario",
         m_root + "/\\x1B[2J.scenario: cannot be read: No such file or directory"},
    };
    const std::string before = Devices();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sim::LoadScenario(c.path, &error)) << c.label;
        EXPECT_EQ(error, c.error) << c.label;
        std::string output;
        EXPECT_FALSE(sim::RunCommand("scenario " + c.path, &output)) << c.label;
        EXPECT_EQ(output, c.error) << c.label;
        EXPECT_EQ(Devices(), before) << c.label;
    }
}

// Failures that hold for every user, the superuser too: a name that cannot
// be looked up, and a regular file whose reading fails.
TEST_F(ScenarioFileTest, FileThatCannotBeReadSaysWhy) {
    const std::string plain = Write("plain.scenario", "device webcam\n");
    struct Case {
        const char* label;
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"below a file", plain + "/x.scenario", plain + "/x.scenario: cannot be read: Not a directory"},
        {"reading fails", "/proc/self/mem", "/proc/self/mem: cannot be read: Input/output error"},
    };
    const auto before = Devices();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sim::LoadScenario(c.path, &error)) << c.label;
        EXPECT_EQ(error, c.error) << c.label;
        EXPECT_EQ(Devices(), before) << c.label;
    }
}

TEST_F(ScenarioFileTest, FileOfExactlyTheLimitLoads) {
    const std::string path = Write("full.scenario", CommentsOfSize(sim::kMaxScenarioBytes - 17) + "\ndevice keyboard\n");
    ASSERT_EQ(std::filesystem::file_size(path), sim::kMaxScenarioBytes);
    std::string error;
    EXPECT_TRUE(sim::LoadScenario(path, &error)) << error;
    EXPECT_NE(Devices().find("keyboard"), std::string::npos);
}

}  // namespace
