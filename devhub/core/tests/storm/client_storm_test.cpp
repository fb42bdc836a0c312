// A storm seen through the library's factory, as programs use it: every
// device plugged, unplugged and pulled at random, the machine put to sleep
// part-way through the plugging and woken later, while client threads take
// and give back camera and microphone objects. Afterwards the manager's sink,
// replayed from the events alone, equals the machine's; the camera object's
// sink holds the same cameras; the microphone object's sink holds every
// microphone the object lists (that object passes no list reset on, so
// after a resume it may also keep IDs of devices gone while asleep). Once
// the client lets go nothing is left: no handle, window, timer or thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devhub/core/tests/storm/object_sinks.h"
#include "devhub/core/tests/storm/process_resources.h"
#include "devhub/core/tests/storm/storm_devices.h"
#include "devhub/core/tests/support/event_recorder.h"
#include "include/devhub.h"
#include "platform/com/com_runtime.h"
#include "platform/windows/winuser.h"
#include "sim/sim.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

using devhub_test::CameraSink;
using devhub_test::CountProcessResources;
using devhub_test::EventRecorder;
using devhub_test::ListedBy;
using devhub_test::MicrophoneSink;
using devhub_test::ProcessResources;
using devhub_test::PumpMessagesUntil;

namespace {

constexpr int kDeadlineMs = 30000;
constexpr int kClientThreads = 3;
// The suite's storm is short; the storm benchmark builds this file with
// CLIENT_STORM_STEPS set to a long run.
#ifndef CLIENT_STORM_STEPS
#define CLIENT_STORM_STEPS 60
#endif
constexpr int kSteps = CLIENT_STORM_STEPS;

using devhub_test::CountClasses;
using devhub_test::kStormDevices;
constexpr size_t kDeviceCount = devhub_test::kStormDeviceCount;

// The devices by ID and class, as the sink learns them.
std::map<LONG, LONG> Replay(const std::vector<std::string>& lines) {
    std::map<LONG, LONG> devices;
    for (const std::string& line : lines) {
        LONG id = 0, cls = 0;
        if (line == "reset") devices.clear();
        else if (std::sscanf(line.c_str(), "arrival %d %d", &id, &cls) == 2) devices[id] = cls;
        else if (std::sscanf(line.c_str(), "removal %d %d", &id, &cls) == 2) devices.erase(id);
    }
    return devices;
}

std::set<LONG> IdsOf(const std::map<LONG, LONG>& devices, LONG lClass) {
    std::set<LONG> ids;
    for (const auto& [id, cls] : devices)
        if (cls == lClass) ids.insert(id);
    return ids;
}

bool Includes(const std::set<LONG>& all, const std::set<LONG>& part) {
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

int CountOf(const std::map<LONG, LONG>& devices, LONG lClass) {
    int n = 0;
    for (const auto& [id, cls] : devices) n += cls == lClass ? 1 : 0;
    return n;
}

// Dispatches what is queued for the calling thread's windows, without waiting.
void PumpQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Takes and gives back the factory's shared objects, reading through them,
// until told to stop.
void ClientLoop(IOrvDeviceManagerFactory* pFactory, std::mutex& cameraCalls, const std::atomic<bool>& stop,
                std::atomic<int>& failures) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) ++failures;
    while (!stop) {
        IOrvVideoDevice* pVideo = nullptr;
        IOrvMicrophoneDevice* pMicrophone = nullptr;
        OrvLong lCount = 0;
        if (pFactory->GetVideoDevice(&pVideo) != 0) {
            ++failures;
        } else {
            // The camera object takes one thread at a time.
            std::lock_guard lock(cameraCalls);
            if (pVideo->GetDeviceCount(&lCount) != 0) ++failures;
        }
        if (pFactory->GetMicrophoneDevice(&pMicrophone) != 0 || pMicrophone->GetDeviceCount(&lCount) != 0)
            ++failures;
        PumpQueued();
        if (pVideo && pFactory->ReleaseVideoDevice(pVideo) != 0) ++failures;
        if (pMicrophone && pFactory->ReleaseMicrophoneDevice(pMicrophone) != 0) ++failures;
    }
    CoUninitialize();
}

class ClientStormTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        PumpQueued();  // the thread's queue exists before the count
        before = CountProcessResources();
        ASSERT_EQ(0, CreateDeviceManagerFactory(&pFactory));
        ASSERT_EQ(0, pFactory->GetDeviceManager(&pManager));
        ASSERT_EQ(0, pManager->RegisterEvents(&sink));
        // This thread makes the first requests, so it owns the objects'
        // windows; the client threads share them.
        ASSERT_EQ(0, pFactory->GetVideoDevice(&pVideo));
        ASSERT_EQ(0, pFactory->GetMicrophoneDevice(&pMicrophone));
        ASSERT_EQ(0, pVideo->RegisterCallback(&cameraSink));
        ASSERT_EQ(0, pMicrophone->RegisterCallback(&microphoneSink));
        cameraSink.Seed(ListedBy(pVideo));
        microphoneSink.Seed(ListedBy(pMicrophone));
    }
    void ReleaseAll() {
        if (!pFactory) return;
        pVideo->UnregisterCallback(&cameraSink);
        pMicrophone->UnregisterCallback(&microphoneSink);
        pFactory->ReleaseVideoDevice(pVideo);
        pFactory->ReleaseMicrophoneDevice(pMicrophone);
        pFactory->ReleaseDeviceManager(pManager);
        pFactory->Release();
        pFactory = nullptr;
    }
    void TearDown() override {
        ReleaseAll();
        CoUninitialize();
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << command << ": " << output;
    }
    LONG Listed(LONG lClass) {
        OrvLong lCount = -1;
        pManager->GetDeviceCount(lClass, &lCount);
        return lCount;
    }
    // The sinks' pictures and the manager's lists all show what is plugged.
    bool Matches(const bool (&plugged)[kDeviceCount]) {
        const auto [video, microphones, speakers] = CountClasses(plugged);
        const auto devices = Replay(sink.Lines());
        std::lock_guard lock(cameraCalls);
        return CountOf(devices, DT_VIDEO) == video && CountOf(devices, DT_MICROPHONE) == microphones &&
               CountOf(devices, DT_SPEAKER) == speakers && Listed(DT_MICROPHONE) == microphones &&
               Listed(DT_SPEAKER) == speakers && cameraSink.Ids() == IdsOf(devices, DT_VIDEO) &&
               ListedBy(pVideo).size() == (plugged[0] ? 1u : 0u) && Includes(microphoneSink.Ids(), ListedBy(pMicrophone));
    }

    Watchdog watchdog{std::chrono::seconds(120) + std::chrono::milliseconds(100) * kSteps, "client storm"};
    ProcessResources before;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    IOrvDeviceManager* pManager = nullptr;
    IOrvVideoDevice* pVideo = nullptr;
    IOrvMicrophoneDevice* pMicrophone = nullptr;
    EventRecorder sink;
    CameraSink cameraSink;
    MicrophoneSink microphoneSink;
    std::mutex cameraCalls;
};

TEST_F(ClientStormTest, SinksMatchTheMachineAndNothingIsLeftBehind) {
    // A resume first: the sink then knows every device from events alone.
    Run("sleep");
    Run("resume");
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClientThreads; ++i)
        clients.emplace_back([&] { ClientLoop(pFactory, cameraCalls, stop, failures); });

    bool plugged[kDeviceCount] = {true, true, true, true};
    bool asleep = false;
    std::mt19937 random(20261213);
    for (int step = 0; step < kSteps; ++step) {
        const size_t device = random() % kDeviceCount;
        const unsigned action = random() % 10;
        if (action == 9) {
            // Sleep falls between plugs; the devices go on changing while
            // the machine sleeps, until a later step wakes it.
            Run(asleep ? "resume" : "sleep");
            asleep = !asleep;
        } else if (plugged[device]) {
            Run(std::string(action < 5 ? "unplug " : "vanish ") + kStormDevices[device].name);
            plugged[device] = false;
        } else {
            Run(std::string("plug ") + kStormDevices[device].name);
            plugged[device] = true;
        }
        PumpMessagesUntil([] { return false; }, static_cast<int>(random() % 15));
    }
    if (asleep) Run("resume");
    std::printf("%d storm steps, %d client threads\n", kSteps, kClientThreads);
    stop = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, cameraSink.Doubled());
    EXPECT_TRUE(PumpMessagesUntil([&] { return Matches(plugged); }, kDeadlineMs))
        << "sink: " << CountOf(Replay(sink.Lines()), DT_VIDEO) << " cameras, "
        << CountOf(Replay(sink.Lines()), DT_MICROPHONE) << " microphones; camera sink " << cameraSink.Ids().size()
        << " of " << ListedBy(pVideo).size() << "; microphone sink " << microphoneSink.Ids().size() << " of "
        << ListedBy(pMicrophone).size();

    ReleaseAll();
    ProcessResources after;
    EXPECT_TRUE(PumpMessagesUntil(
        [&] {
            after = CountProcessResources();
            return after == before;
        },
        kDeadlineMs))
        << "before the client: " << before << "; after it let go: " << after;
}

}  // namespace
