// The factory's sharing and counting of the public objects and its one core,
// over fake cores it makes through its core hooks.
#include "devhub/entry/device_manager_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devhub/core/tests/support/event_recorder.h"
#include "devhub/entry/tests/factory/fake_core.h"
#include "platform/com/com_runtime.h"
#include "testing/watchdog.h"

using devhub_test::FakeCore;

namespace {

// Every core the factory made, alive or destroyed, for inspection.
struct CoreLog {
    std::vector<std::unique_ptr<FakeCore>> cores;
    std::vector<FakeCore*> destroyed;
    std::vector<FakeCore*> destroyedLater;
    HRESULT hrNextInitialize = S_OK;
};
CoreLog* g_pLog = nullptr;

HRESULT CreateFake(IRKDeviceManager** ppManager) {
    g_pLog->cores.push_back(std::make_unique<FakeCore>());
    g_pLog->cores.back()->hrInitialize = g_pLog->hrNextInitialize;
    *ppManager = g_pLog->cores.back().get();
    return S_OK;
}
void DestroyFake(IRKDeviceManager* pManager) { g_pLog->destroyed.push_back(static_cast<FakeCore*>(pManager)); }
void DestroyFakeLater(IRKDeviceManager* pManager) {
    g_pLog->destroyedLater.push_back(static_cast<FakeCore*>(pManager));
}

class FactoryTest : public ::testing::Test {
protected:
    // The camera and microphone objects are handed out only to a thread in
    // the component runtime.
    void SetUp() override {
        g_pLog = &log;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override {
        if (factory != nullptr) factory->Release();
        CoUninitialize();
        g_pLog = nullptr;
    }
    FakeCore& Core(size_t i) { return *log.cores.at(i); }

    CoreLog log;
    CDeviceManagerFactory* factory = new CDeviceManagerFactory({&CreateFake, &DestroyFake, &DestroyFakeLater});
};

TEST_F(FactoryTest, FirstRequestMakesAndInitialisesTheCoreWithTheDefaultMask) {
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    ASSERT_EQ(1u, log.cores.size());
    EXPECT_EQ(1, Core(0).nInitialize);
    EXPECT_EQ(7, Core(0).lInitializedTypes);
}

TEST_F(FactoryTest, DeviceManagerIsSharedAndLivesUntilTheLastRelease) {
    IOrvDeviceManager* pFirst = nullptr;
    IOrvDeviceManager* pSecond = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pFirst));
    ASSERT_EQ(0, factory->GetDeviceManager(&pSecond));
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(0, factory->ReleaseDeviceManager(pFirst));
    EXPECT_EQ(0, Core(0).nRelease);
    LONG lCount = 0;
    EXPECT_EQ(0, pSecond->GetDeviceCount(DT_VIDEO, &lCount));
    EXPECT_EQ(0, factory->ReleaseDeviceManager(pSecond));
    EXPECT_EQ(1, Core(0).nRelease);
}

TEST_F(FactoryTest, ReleaseWithoutGetChangesNothing) {
    IOrvDeviceManager* pManager = nullptr;
    EXPECT_EQ(0, factory->ReleaseDeviceManager(nullptr));
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    EXPECT_EQ(0, factory->ReleaseVideoDevice(nullptr));
    EXPECT_EQ(0, factory->ReleaseMicrophoneDevice(nullptr));
    EXPECT_EQ(0, Core(0).nRelease);
}

TEST_F(FactoryTest, AfterEverythingIsReleasedTheNextRequestMakesAFreshCore) {
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    ASSERT_EQ(0, factory->ReleaseDeviceManager(pManager));
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    ASSERT_EQ(2u, log.cores.size());
    EXPECT_EQ(1, Core(1).nInitialize);
    EXPECT_EQ(7, Core(1).lInitializedTypes);
}

TEST_F(FactoryTest, CoreThatCannotInitialiseIsDroppedAndTheRequestFails) {
    log.hrNextInitialize = E_FAIL;
    IOrvDeviceManager* pManager = nullptr;
    EXPECT_EQ(-1, factory->GetDeviceManager(&pManager));
    EXPECT_EQ(nullptr, pManager);
    ASSERT_EQ(1u, log.destroyed.size());
    EXPECT_EQ(&Core(0), log.destroyed[0]);
    log.hrNextInitialize = S_OK;
    EXPECT_EQ(0, factory->GetDeviceManager(&pManager));
    EXPECT_EQ(2u, log.cores.size());
}

TEST_F(FactoryTest, CameraObjectIsSharedAndTheCoreLivesUntilTheLastObjectGoes) {
    IOrvVideoDevice* pFirst = nullptr;
    IOrvVideoDevice* pSecond = nullptr;
    ASSERT_EQ(0, factory->GetVideoDevice(&pFirst));
    ASSERT_EQ(0, factory->GetVideoDevice(&pSecond));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, pSecond);
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    ASSERT_EQ(0, factory->ReleaseDeviceManager(pManager));
    EXPECT_EQ(0, Core(0).nRelease);
    ASSERT_EQ(0, factory->ReleaseVideoDevice(pFirst));
    EXPECT_EQ(0, Core(0).nRelease);
    ASSERT_EQ(0, factory->ReleaseVideoDevice(pSecond));
    EXPECT_EQ(1, Core(0).nRelease);
    EXPECT_EQ(1u, log.cores.size());
}

// The microphone object is shared like the others and keeps the core until
// its last release.
TEST_F(FactoryTest, MicrophoneObjectIsSharedAndHoldsTheCore) {
    IOrvMicrophoneDevice* pFirst = nullptr;
    IOrvMicrophoneDevice* pSecond = nullptr;
    ASSERT_EQ(0, factory->GetMicrophoneDevice(&pFirst));
    ASSERT_EQ(0, factory->GetMicrophoneDevice(&pSecond));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, pSecond);
    ASSERT_EQ(1u, log.cores.size());
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    EXPECT_EQ(0, pFirst->GetDeviceVidPidRev(1, &ulVid, &ulPid, &ulRev));  // straight to the core
    EXPECT_EQ(0, factory->ReleaseMicrophoneDevice(pFirst));
    EXPECT_EQ(0, Core(0).nRelease);
    EXPECT_EQ(0, factory->ReleaseMicrophoneDevice(pSecond));
    EXPECT_EQ(1, Core(0).nRelease);
}

TEST_F(FactoryTest, FactoryReleaseTakesEverythingDownWhateverTheCounts) {
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    FakeCore& core = Core(0);
    devhub_test::EventRecorder sink;
    ASSERT_EQ(0, pManager->RegisterEvents(&sink));
    EXPECT_EQ(1u, core.callbacks.size());
    EXPECT_EQ(0, factory->Release());
    factory = nullptr;
    // The device-manager object took its registration back before it went.
    EXPECT_TRUE(core.callbacks.empty());
    EXPECT_EQ(1, core.nRelease);
}

// A program's sink that lets go of everything from inside an event: the
// object goes once the event has been relayed, later sinks hear nothing, and
// the core, whose code called the sink, is handed over to be freed once its
// thread has left that code.
TEST_F(FactoryTest, SinkMayReleaseTheObjectAndTheFactoryFromInsideAnEvent) {
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    FakeCore& core = Core(0);
    devhub_test::EventRecorder releasing;
    devhub_test::EventRecorder later;
    releasing.onEvent = [&](const std::string&) {
        EXPECT_EQ(0, factory->ReleaseDeviceManager(pManager));
        EXPECT_EQ(0, factory->Release());
        factory = nullptr;
    };
    ASSERT_EQ(0, pManager->RegisterEvents(&releasing));
    ASSERT_EQ(0, pManager->RegisterEvents(&later));
    core.RaiseArrival(1, DT_VIDEO);
    EXPECT_EQ((std::vector<std::string>{"arrival 1 1"}), releasing.Lines());
    EXPECT_TRUE(later.Lines().empty());
    EXPECT_TRUE(core.callbacks.empty());
    EXPECT_EQ(0, core.nRelease);
    EXPECT_EQ(std::vector<FakeCore*>{&core}, log.destroyedLater);
}

// The camera and microphone objects need the component runtime on the
// caller's thread: without it the request says so and hands out nothing;
// the device-manager object needs none.
TEST_F(FactoryTest, WithoutTheComponentRuntimeCameraAndMicrophoneAreRefused) {
    struct Case {
        const char* name;
        std::function<LONG(void**)> get;
    };
    const Case cases[] = {
        {"camera", [&](void** pp) { return factory->GetVideoDevice(reinterpret_cast<IOrvVideoDevice**>(pp)); }},
        {"microphone",
         [&](void** pp) { return factory->GetMicrophoneDevice(reinterpret_cast<IOrvMicrophoneDevice**>(pp)); }},
    };
    std::thread outside([&] {
        ASSERT_EQ(Apartment::kNone, CurrentApartment());
        for (const Case& c : cases) {
            void* pObject = nullptr;
            EXPECT_EQ(CO_E_NOTINITIALIZED, c.get(&pObject)) << c.name;
            EXPECT_EQ(nullptr, pObject) << c.name;
        }
        IOrvDeviceManager* pManager = nullptr;
        EXPECT_EQ(0, factory->GetDeviceManager(&pManager));
        EXPECT_EQ(0, factory->ReleaseDeviceManager(pManager));
    });
    outside.join();
    for (const Case& c : cases) {
        void* pObject = nullptr;
        EXPECT_EQ(0, c.get(&pObject)) << c.name;
        EXPECT_NE(nullptr, pObject) << c.name;
    }
}

// Each call of the export is a client: the factory and what it holds go
// with the last client's Release, however the first one left.
TEST_F(FactoryTest, TheLastClientTakesTheFactoryDown) {
    factory->AddClient();  // a second client, as a second call of the export makes
    IOrvDeviceManager* pFirst = nullptr;
    IOrvDeviceManager* pSecond = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pFirst));
    ASSERT_EQ(0, factory->GetDeviceManager(&pSecond));
    EXPECT_EQ(0, factory->ReleaseDeviceManager(pFirst));
    EXPECT_EQ(0, factory->Release());
    LONG lCount = 0;
    EXPECT_EQ(0, pSecond->GetDeviceCount(DT_VIDEO, &lCount));
    EXPECT_EQ(0, Core(0).nRelease);
    EXPECT_EQ(0, factory->Release());  // still holding its object
    factory = nullptr;
    EXPECT_EQ(1, Core(0).nRelease);
}

// Clients on four threads at once: requests and releases of every kind keep
// the counts, and the core goes exactly when the last object does.
TEST_F(FactoryTest, FourThreadsShareTheFactory) {
    Watchdog watchdog(std::chrono::seconds(60), "factory threads test");
    constexpr int kRounds = 200;
    std::atomic<int> nFailures{0};
    auto client = [&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) ++nFailures;
        for (int i = 0; i < kRounds; ++i) {
            IOrvDeviceManager* pManager = nullptr;
            IOrvVideoDevice* pVideo = nullptr;
            IOrvMicrophoneDevice* pMicrophone = nullptr;
            if (factory->GetDeviceManager(&pManager) != 0 || factory->GetVideoDevice(&pVideo) != 0 ||
                factory->GetMicrophoneDevice(&pMicrophone) != 0)
                ++nFailures;
            LONG lCount = 0;
            if (pManager == nullptr || pManager->GetDeviceCount(DT_VIDEO, &lCount) != 0 || lCount != 2) ++nFailures;
            factory->ReleaseMicrophoneDevice(pMicrophone);
            factory->ReleaseVideoDevice(pVideo);
            factory->ReleaseDeviceManager(pManager);
        }
        CoUninitialize();
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(client);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, nFailures.load());
    // Every core made was released once, and none is held any more.
    for (const auto& core : log.cores) EXPECT_EQ(1, core->nRelease);
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, factory->GetDeviceManager(&pManager));
    EXPECT_EQ(0, log.cores.back()->nRelease);
}

}  // namespace
