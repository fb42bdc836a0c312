// Every public object given back, with the factory, by a client's sink from
// inside one of its events: on the thread that delivers the event, or by a
// second thread of the client while the sink is still running. The library
// must neither touch what it freed nor stop serving the next client.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "include/devhub.h"
#include "platform/com/com_runtime.h"
#include "platform/loader/loader.h"
#include "sim/sim.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

namespace {

constexpr int kDeadlineMs = 20000;

// What a sink does on its first call, whatever object it belongs to.
using OnEvent = std::function<void()>;

class ManagerSink final : public IOrvDeviceManagerEvents {
public:
    explicit ManagerSink(OnEvent onEvent) : m_onEvent(std::move(onEvent)) {}
    OrvResult OnDeviceArrival(OrvLong, OrvLong) override { return Heard(); }
    OrvResult OnDeviceRemoval(OrvLong, OrvLong) override { return Heard(); }
    OrvResult OnDevicePnPEvent(OrvLong, OrvLong, OrvLong) override { return Heard(); }
    OrvResult OnPowerEvent(OrvLong) override { return Heard(); }
    OrvResult OnExtendedEvent(OrvLong, OrvLong, OrvLong, OrvLong, OrvLong) override { return Heard(); }
    OrvResult OnDeviceListReset() override { return Heard(); }

private:
    OrvResult Heard() {
        m_onEvent();
        return 0;
    }
    OnEvent m_onEvent;
};

class CameraSink final : public IVideoDeviceManagerCallback {
public:
    explicit CameraSink(OnEvent onEvent) : m_onEvent(std::move(onEvent)) {}
    OrvResult OnDevicePropertyEvent(OrvLong, OrvLong, OrvLong, OrvLong) override { return Heard(); }
    OrvResult OnDeviceArrival(OrvLong) override { return Heard(); }
    OrvResult OnDeviceRemoval(OrvLong) override { return Heard(); }
    OrvResult OnDeviceListReset() override { return Heard(); }

private:
    OrvResult Heard() {
        m_onEvent();
        return 0;
    }
    OnEvent m_onEvent;
};

class MicrophoneSink final : public IMicrophoneDeviceManagerCallback {
public:
    explicit MicrophoneSink(OnEvent onEvent) : m_onEvent(std::move(onEvent)) {}
    void OnDevicePropertyChanged(OrvLong, OrvLong, OrvLong) override { m_onEvent(); }
    void OnDeviceArrival(OrvLong) override { m_onEvent(); }
    void OnDeviceRemoval(OrvLong) override { m_onEvent(); }

private:
    OnEvent m_onEvent;
};

class ReleaseInEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
        ASSERT_NE(nullptr, hModule);
        pfnCreate = reinterpret_cast<PFN_CreateDeviceManagerFactory>(
            GetProcAddress(hModule, kCreateDeviceManagerFactoryName));
        ASSERT_NE(nullptr, pfnCreate);
    }
    void TearDown() override {
        if (releaser.joinable()) releaser.join();
        // Whatever the library left to its client thread is finished here.
        devhub_test::PumpMessagesUntil([] { return false; }, 200);
        if (hModule != nullptr) FreeLibrary(hModule);
        CoUninitialize();
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }

    Watchdog watchdog{std::chrono::seconds(90), "release in event test"};
    HMODULE hModule = nullptr;
    PFN_CreateDeviceManagerFactory pfnCreate = nullptr;
    std::thread releaser;
};

// One public object: how it is got, given a sink that runs onEvent, made to
// raise an event, and given back.
struct ObjectCase {
    const char* name;
    const char* undo;  // the machine command that undoes the provocation, or null
    std::function<void(IOrvDeviceManagerFactory*, const OnEvent&)> getAndProvoke;
    std::function<void(IOrvDeviceManagerFactory*)> release;
    // True once a release on another thread has begun (the object refuses
    // new sinks); null where a client cannot tell.
    std::function<bool()> releaseBegun;
};

// Kept alive for the whole test: the sinks outlive their objects.
struct Held {
    IOrvDeviceManager* pManager = nullptr;
    IOrvVideoDevice* pCamera = nullptr;
    IOrvMicrophoneDevice* pMicrophone = nullptr;
    std::unique_ptr<ManagerSink> managerSink;
    std::unique_ptr<CameraSink> cameraSink;
    std::unique_ptr<MicrophoneSink> microphoneSink;
};
Held g_held;
CameraSink g_cameraProbe{[] {}};
MicrophoneSink g_microphoneProbe{[] {}};

const ObjectCase kObjects[] = {
    {"device manager", "plug camera",
     [](IOrvDeviceManagerFactory* pFactory, const OnEvent& onEvent) {
         ASSERT_EQ(0, pFactory->GetDeviceManager(&g_held.pManager));
         g_held.managerSink = std::make_unique<ManagerSink>(onEvent);
         ASSERT_EQ(0, g_held.pManager->RegisterEvents(g_held.managerSink.get()));
         std::string output;
         ASSERT_TRUE(sim::RunCommand("unplug camera", &output)) << output;
     },
     [](IOrvDeviceManagerFactory* pFactory) { pFactory->ReleaseDeviceManager(g_held.pManager); },
     nullptr},
    {"camera", "plug camera",
     [](IOrvDeviceManagerFactory* pFactory, const OnEvent& onEvent) {
         ASSERT_EQ(0, pFactory->GetVideoDevice(&g_held.pCamera));
         g_held.cameraSink = std::make_unique<CameraSink>(onEvent);
         ASSERT_EQ(0, g_held.pCamera->RegisterCallback(g_held.cameraSink.get()));
         std::string output;
         ASSERT_TRUE(sim::RunCommand("unplug camera", &output)) << output;
     },
     [](IOrvDeviceManagerFactory* pFactory) { pFactory->ReleaseVideoDevice(g_held.pCamera); },
     [] { return g_held.pCamera->RegisterCallback(&g_cameraProbe) != 0; }},
    // Volume and mute are polled once the volume has been read: the event
    // comes from inside the poll.
    {"microphone", nullptr,
     [](IOrvDeviceManagerFactory* pFactory, const OnEvent& onEvent) {
         ASSERT_EQ(0, pFactory->GetMicrophoneDevice(&g_held.pMicrophone));
         g_held.microphoneSink = std::make_unique<MicrophoneSink>(onEvent);
         ASSERT_EQ(0, g_held.pMicrophone->RegisterCallback(g_held.microphoneSink.get()));
         OrvLong lId = 0;
         ASSERT_EQ(0, g_held.pMicrophone->GetDefaultDevice(&lId));
         OrvLong lVolume = 0;
         ASSERT_EQ(0, g_held.pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_VOLUME, &lVolume));
     },
     [](IOrvDeviceManagerFactory* pFactory) { pFactory->ReleaseMicrophoneDevice(g_held.pMicrophone); },
     [] { return g_held.pMicrophone->RegisterCallback(&g_microphoneProbe) != 0; }},
};

// After it all went, a new client of the library is served as ever.
void ExpectANewClientIsServed(PFN_CreateDeviceManagerFactory pfnCreate) {
    IOrvDeviceManagerFactory* pFactory = nullptr;
    ASSERT_EQ(0, pfnCreate(&pFactory));
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, pFactory->GetDeviceManager(&pManager));
    OrvLong lCount = -1;
    EXPECT_EQ(0, pManager->GetDeviceCount(DT_MICROPHONE, &lCount));
    EXPECT_EQ(2, lCount);
    EXPECT_EQ(0, pFactory->ReleaseDeviceManager(pManager));
    EXPECT_EQ(0, pFactory->Release());
}

// The sink gives its object and the factory back on the thread that
// delivers its first event; later events reach nobody.
TEST_F(ReleaseInEventTest, OnTheDeliveringThread) {
    for (const ObjectCase& object : kObjects) {
        SCOPED_TRACE(object.name);
        g_held = Held{};
        IOrvDeviceManagerFactory* pFactory = nullptr;
        ASSERT_EQ(0, pfnCreate(&pFactory));
        int nCalls = 0;
        const OnEvent releaseAll = [&] {
            if (++nCalls > 1) return;
            object.release(pFactory);
            EXPECT_EQ(0, pFactory->Release());
        };
        object.getAndProvoke(pFactory, releaseAll);
        ASSERT_TRUE(devhub_test::PumpMessagesUntil([&] { return nCalls > 0; }, kDeadlineMs));
        devhub_test::PumpMessagesUntil([] { return false; }, 600);  // two more polls at least
        EXPECT_EQ(1, nCalls);
        ExpectANewClientIsServed(pfnCreate);
        if (object.undo != nullptr) Run(object.undo);
    }
}

// The sink hands the release to a second thread of its client and returns
// once that thread is giving the object back (where the client can tell, once
// the object refuses new sinks), so the release meets the delivery still
// running.
TEST_F(ReleaseInEventTest, ByASecondThreadWhileTheSinkRuns) {
    for (const ObjectCase& object : kObjects) {
        SCOPED_TRACE(object.name);
        g_held = Held{};
        IOrvDeviceManagerFactory* pFactory = nullptr;
        ASSERT_EQ(0, pfnCreate(&pFactory));
        std::atomic<int> nCalls{0};
        std::promise<void> releasing;
        std::atomic<bool> bReleased{false};
        const OnEvent handOver = [&] {
            if (++nCalls > 1) return;
            releaser = std::thread([&] {
                releasing.set_value();
                object.release(pFactory);
                EXPECT_EQ(0, pFactory->Release());
                bReleased = true;
            });
            // Not waiting for the release itself: that waits for this call.
            EXPECT_EQ(std::future_status::ready,
                      releasing.get_future().wait_for(std::chrono::milliseconds(kDeadlineMs)));
            if (!object.releaseBegun) return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
            while (!object.releaseBegun() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        };
        object.getAndProvoke(pFactory, handOver);
        ASSERT_TRUE(devhub_test::PumpMessagesUntil([&] { return bReleased.load(); }, kDeadlineMs));
        releaser.join();
        devhub_test::PumpMessagesUntil([] { return false; }, 600);
        ExpectANewClientIsServed(pfnCreate);
        if (object.undo != nullptr) Run(object.undo);
    }
}

}  // namespace
