// From the simulated machine to a client's sink, through the library loaded
// by file name as a program loads it, with the real settle time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "devhub/core/tests/support/event_recorder.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"
#include "include/devhub.h"
#include "platform/loader/loader.h"
#include "platform/types/wstr.h"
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
        Connect();
    }
    // What the program does when its main dialog starts.
    void Connect() {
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
    // The devices of a class as the device map lists them.
    std::vector<LONG> Listed(LONG lClass) {
        std::vector<LONG> ids(Count(lClass));
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(0, pManager->GetDeviceByIndex(lClass, static_cast<LONG>(i), &ids[i]));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::string PathOf(LONG lId) {
        WCHAR szPath[MAX_PATH] = {};
        ULONG ulWords = MAX_PATH;
        if (pManager->GetDevicePath(lId, szPath, &ulWords) != 0) return "(not in the device map)";
        return to_utf8(wstr_lower(szPath));
    }

    Watchdog watchdog{std::chrono::seconds(90)};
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

// The client's picture of the devices, rebuilt from its sink's trace lines
// alone: device ID to class.
std::map<LONG, LONG> PictureFromEvents(const std::vector<std::string>& lines) {
    std::map<LONG, LONG> picture;
    for (const std::string& line : lines) {
        LONG lId = 0, lClass = 0;
        if (line == "reset") picture.clear();
        if (std::sscanf(line.c_str(), "arrival %d %d", &lId, &lClass) == 2) picture[lId] = lClass;
        if (std::sscanf(line.c_str(), "removal %d %d", &lId, &lClass) == 2) picture.erase(lId);
    }
    return picture;
}

// While the machine sleeps one device leaves and another leaves and comes
// back. After the resume the sink, the device map and the machine agree.
TEST_F(DevhubClientTest, ChangesWhileAsleepLeaveSinkMapAndMachineInAgreement) {
    Run("sleep");
    Run("unplug speakerphone");
    Run("unplug camera");
    Run("plug camera");
    Run("resume");
    ASSERT_TRUE(WaitFor("reset"));
    // Every device of the map's lists is in the picture with its class.
    auto agrees = [&] {
        const std::map<LONG, LONG> picture = PictureFromEvents(sink.Lines());
        for (LONG lClass : {DT_VIDEO, DT_MICROPHONE, DT_SPEAKER}) {
            std::vector<LONG> pictured;
            for (auto [lId, lPicturedClass] : picture) {
                if (lPicturedClass == lClass) pictured.push_back(lId);
            }
            // Other makers' cameras arrive as video but are not listed.
            if (lClass == DT_VIDEO) std::erase_if(pictured, [&](LONG lId) { return PathOf(lId).find("vid_2f7a") == std::string::npos; });
            if (pictured != Listed(lClass)) return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpMessagesUntil(agrees, kDeadlineMs)) << ::testing::PrintToString(sink.Lines());
    // The machine: the camera and the other makers' devices, no speakerphone.
    std::vector<std::string> seen;
    for (auto [lId, lClass] : PictureFromEvents(sink.Lines())) {
        const std::string path = PathOf(lId);
        const char* pszKind = path.find("pid_0b21&mi_00") != std::string::npos ? "camera"
                              : path.find("vid_1e4e") != std::string::npos     ? "webcam"
                              : path.find("hdaudio") != std::string::npos      ? "onboard-audio"
                                                                               : "unexpected";
        seen.push_back(std::string(pszKind) + " " + std::to_string(lClass));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ((std::vector<std::string>{"camera 1", "onboard-audio 2", "onboard-audio 4", "webcam 1"}), seen);
}

// A sink that lets go of the library's objects from inside an event, on the
// library's update thread: nothing waits for itself, and a program that
// starts afresh finds the library working.
TEST_F(DevhubClientTest, SinkMayReleaseEverythingFromInsideAnEvent) {
    const std::string removal = "removal " + std::to_string(CameraId()) + " 1";
    sink.onEvent = [this, removal](const std::string& line) {
        if (line != removal) return;
        pFactory->ReleaseDeviceManager(pManager);
        pFactory->Release();
    };
    Run("unplug camera");
    ASSERT_TRUE(WaitFor(removal));
    pFactory = nullptr;
    pManager = nullptr;
    Connect();
    EXPECT_EQ(0, Count(DT_VIDEO));
    Run("plug camera");
    ASSERT_TRUE(PumpMessagesUntil([&] { return Count(DT_VIDEO) == 1; }, kDeadlineMs));
    EXPECT_TRUE(WaitFor("arrival " + std::to_string(CameraId()) + " 1"));
}

// A program may let go of the library, unload it and load it again: the
// new copy's hidden windows must reach its own code, not the unloaded
// copy's, and its events must flow as before.
TEST_F(DevhubClientTest, LibraryLoadedAgainAfterUnloadingWorks) {
    pFactory->ReleaseDeviceManager(pManager);
    pFactory->Release();
    pFactory = nullptr;
    pManager = nullptr;
    ASSERT_TRUE(FreeLibrary(hModule));
    // Another library takes the place the unloaded one left, so the new copy
    // lands elsewhere, as it may in any program.
    HMODULE hOther = LoadLibraryExW(u"lensview.dll", nullptr, 0);
    hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
    ASSERT_NE(nullptr, hModule);
    Connect();
    const std::string removal = "removal " + std::to_string(CameraId()) + " 1";
    Run("unplug camera");
    EXPECT_TRUE(WaitFor(removal));
    if (hOther != nullptr) FreeLibrary(hOther);
}

}  // namespace
