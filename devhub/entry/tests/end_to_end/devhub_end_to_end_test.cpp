// From the simulated machine to a client's sink, through the library loaded
// by file name as a program loads it, with the real settle time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devhub/core/tests/support/event_recorder.h"
#include "testing/message_pump.h"
#include "include/devhub.h"
#include "platform/loader/loader.h"
#include "sim/sim.h"

using devhub_test::EventRecorder;
using devhub_test::PumpMessagesUntil;

namespace {

constexpr int kDeadlineMs = 20000;

// A client as the program is one: this thread makes the first request, owns
// the library's windows and pumps messages.
class DevhubClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
        ASSERT_NE(nullptr, hModule);
        auto pfnCreate = reinterpret_cast<PFN_CreateDeviceManagerFactory>(
            GetProcAddress(hModule, kCreateDeviceManagerFactoryName));
        ASSERT_NE(nullptr, pfnCreate);
        ASSERT_EQ(0, pfnCreate(&pFactory));
        ASSERT_EQ(0, pFactory->GetDeviceManager(&pManager));
        ASSERT_EQ(0, pManager->RegisterEvents(&sink));
    }
    void TearDown() override {
        if (pFactory != nullptr) {
            pFactory->ReleaseDeviceManager(pManager);
            pFactory->Release();
        }
        if (hModule != nullptr) FreeLibrary(hModule);
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }
    bool WaitFor(const std::string& line) {
        return PumpMessagesUntil([&] { return HasLine(line); }, kDeadlineMs);
    }
    bool HasLine(const std::string& line) {
        const auto lines = sink.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    LONG Count(LONG lClass) {
        LONG lCount = -1;
        EXPECT_EQ(0, pManager->GetDeviceCount(lClass, &lCount));
        return lCount;
    }
    LONG CameraId() {
        LONG lId = 0;
        EXPECT_EQ(0, pManager->GetDeviceByIndex(DT_VIDEO, 0, &lId));
        return lId;
    }

    HMODULE hModule = nullptr;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    IOrvDeviceManager* pManager = nullptr;
    EventRecorder sink;
};

TEST_F(DevhubClientTest, DefaultWorldListsTheMakersCameraOnly) {
    EXPECT_EQ(1, Count(DT_VIDEO));
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    ASSERT_EQ(0, pManager->GetDeviceVidPidRev(CameraId(), &ulVid, &ulPid, &ulRev));
    EXPECT_EQ(0x2F7Au, ulVid);
    EXPECT_EQ(0x0B21u, ulPid);
    WCHAR szName[260] = {};
    ULONG ulWords = 260;
    ASSERT_EQ(0, pManager->GetDeviceFriendlyName(CameraId(), szName, &ulWords));
    EXPECT_GT(ulWords, 0u);
}

TEST_F(DevhubClientTest, UnplugAndPlugReachTheSinkAfterTheSettleTime) {
    const LONG lOldId = CameraId();
    Run("unplug camera");
    ASSERT_TRUE(WaitFor("removal " + std::to_string(lOldId) + " 1"));
    EXPECT_EQ(0, Count(DT_VIDEO));
    Run("plug camera");
    ASSERT_TRUE(PumpMessagesUntil([&] { return Count(DT_VIDEO) == 1; }, kDeadlineMs));
    const LONG lNewId = CameraId();
    EXPECT_NE(lOldId, lNewId);
    EXPECT_TRUE(WaitFor("arrival " + std::to_string(lNewId) + " 1"));
}

TEST_F(DevhubClientTest, ResumeReportsAListResetFollowedByArrivals) {
    Run("sleep");
    Run("resume");
    ASSERT_TRUE(WaitFor("reset"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return sink.Lines().size() >= 2; }, kDeadlineMs));
    EXPECT_EQ("reset", sink.Lines().front());
    EXPECT_EQ(1, Count(DT_VIDEO));
    EXPECT_TRUE(WaitFor("arrival " + std::to_string(CameraId()) + " 1"));
}

}  // namespace
