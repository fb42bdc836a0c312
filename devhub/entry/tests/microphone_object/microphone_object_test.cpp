// The public microphone object as a client meets it: the library loaded by
// file name, the object from the factory, the simulated speakerphone behind
// it, and changes made in the simulated machine reaching the client's sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/devhub.h"
#include "platform/com/com_runtime.h"
#include "platform/loader/loader.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

namespace {

// Upper bound for each PumpUntil wait. Reports reach the sinks through message dispatch on this
// thread, so the wait has to outlast several polls of the simulated machine.
constexpr int kDeadlineMs = 10000;
// Written into out-parameters before a call, so an EXPECT can tell whether the call wrote anything
// at all.
constexpr OrvLong kUntouched = 0x5A5A5A5A;

// Records what the object tells a client, as lines ("property 5 3 32768").
class Sink : public IMicrophoneDeviceManagerCallback {
public:
    void OnDevicePropertyChanged(OrvLong lDeviceId, OrvLong prop, OrvLong value) override {
        Add("property " + std::to_string(lDeviceId) + " " + std::to_string(prop) + " " + std::to_string(value));
    }
    void OnDeviceArrival(OrvLong lDeviceId) override { Add("arrival " + std::to_string(lDeviceId)); }
    void OnDeviceRemoval(OrvLong lDeviceId) override { Add("removal " + std::to_string(lDeviceId)); }

    // Matches only at position 0 (rfind with start 0) and takes the lock that Add also takes, so
    // it can be read while reports are still being recorded.
    size_t Count(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(),
                                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    // Returns a copy of the matching lines in the order they arrived, so two sinks can be compared
    // line for line.
    std::vector<std::string> With(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        for (const std::string& line : m_lines)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

private:
    void Add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class MicrophoneObjectTest : public ::testing::Test {
protected:
    // The scenario and the audio speed of 10 are set before the library loads, and CoInitializeEx
    // runs before the factory is asked for the microphone object. If any ASSERT fails, SetUp stops
    // early and leaves the remaining pointers null, which TearDown checks for.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        sim::machine().audio().SetSpeed(10.0);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
        ASSERT_NE(nullptr, hModule);
        auto pfnCreate = reinterpret_cast<PFN_CreateDeviceManagerFactory>(
            GetProcAddress(hModule, kCreateDeviceManagerFactoryName));
        ASSERT_NE(nullptr, pfnCreate);
        ASSERT_EQ(0, pfnCreate(&pFactory));
        ASSERT_EQ(0, pFactory->GetMicrophoneDevice(&pMicrophone));
        ASSERT_NE(nullptr, pMicrophone);
    }
    // Unregisters every sink a test may have used, including null, before giving the object back.
    // Unregistering a sink that is not listed still answers 0, so this is harmless when the test
    // already did it.
    void TearDown() override {
        if (pMicrophone != nullptr) {
            pMicrophone->UnregisterCallback(&sink);
            pMicrophone->UnregisterCallback(&other);
            pMicrophone->UnregisterCallback(nullptr);
            pFactory->ReleaseMicrophoneDevice(pMicrophone);
        }
        if (pFactory != nullptr) pFactory->Release();
        // Pumps for 50 ms with a condition that never holds, so messages the library already
        // posted are handled before FreeLibrary unloads its code.
        devhub_test::PumpMessagesUntil([] { return false; }, 50);
        if (hModule != nullptr) FreeLibrary(hModule);
        CoUninitialize();
        // Restores speed 1.0, undoing SetUp's 10.0 for whatever runs next.
        sim::machine().audio().SetSpeed(1.0);
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kDeadlineMs) {
        return devhub_test::PumpMessagesUntil(done, timeoutMs);
    }
    // The speakerphone's microphone among the object's devices; 0 for none.
    OrvLong Speakerphone() {
        // Walks every index and returns the first id whose vendor and product ids equal the pair
        // that also appears in the speakerphone's device path. A failed query on one index skips
        // that index rather than ending the search.
        OrvLong lCount = 0;
        EXPECT_EQ(0, pMicrophone->GetDeviceCount(&lCount));
        for (OrvLong i = 0; i < lCount; ++i) {
            OrvLong lId = 0;
            OrvULong ulVid = 0, ulPid = 0, ulRev = 0;
            if (pMicrophone->GetDeviceByIndex(i, &lId) == 0 &&
                pMicrophone->GetDeviceVidPidRev(lId, &ulVid, &ulPid, &ulRev) == 0 && ulVid == 0x2F7A &&
                ulPid == 0x0B22)
                return lId;
        }
        return 0;
    }
    // Builds exactly the line Sink records for a property report; Line(5, 3, 32768) gives
    // "property 5 3 32768".
    std::string Line(OrvLong lId, OrvLong prop, OrvLong value) {
        return "property " + std::to_string(lId) + " " + std::to_string(prop) + " " + std::to_string(value);
    }

    // Aborts the run if a single test takes longer than 90 s.
    Watchdog watchdog{std::chrono::seconds(90)};
    HMODULE hModule = nullptr;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    IOrvMicrophoneDevice* pMicrophone = nullptr;
    Sink sink;
    Sink other;
};

// Until the first RegisterCallback, the queries answer -1 and leave lCount at the sentinel.
// Unregistering a sink that was never added still answers 0. After the first registration, the
// same queries succeed.
TEST_F(MicrophoneObjectTest, BeforeTheFirstRegistrationOnlyTheCoreAnswers) {
    OrvLong lCount = kUntouched;
    EXPECT_EQ(-1, pMicrophone->GetDeviceCount(&lCount));
    EXPECT_EQ(kUntouched, lCount);
    OrvLong lId = 0;
    EXPECT_EQ(-1, pMicrophone->GetDefaultDevice(&lId));
    EXPECT_EQ(-1, pMicrophone->Reserved(0));
    EXPECT_EQ(0, pMicrophone->UnregisterCallback(&sink));  // not listed: still 0
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    const OrvLong lSpeakerphone = Speakerphone();
    ASSERT_NE(0, lSpeakerphone);
    EXPECT_EQ(0, pMicrophone->GetDefaultDevice(&lId));
    EXPECT_EQ(lSpeakerphone, lId);
}

TEST_F(MicrophoneObjectTest, EveryOperationOnTheSpeakerphone) {
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    const OrvLong lId = Speakerphone();
    ASSERT_NE(0, lId);
    OrvWChar szName[128] = {};
    OrvULong ulCount = 128;
    ASSERT_EQ(0, pMicrophone->GetDeviceFriendlyName(lId, szName, &ulCount));
    EXPECT_EQ(std::u16string(u"Microphone (Auditron MX7700 Speakerphone)"), std::u16string(szName));
    OrvWChar szPath[260] = {};
    ulCount = 260;
    ASSERT_EQ(0, pMicrophone->GetDevicePath(lId, szPath, &ulCount));
    EXPECT_NE(std::u16string::npos, std::u16string(szPath).find(u"vid_2f7a&pid_0b22"));

    // One row per property: access type, attributes result, get result and value, the value
    // written, the set result and the value read back afterwards. kUntouched in a value column
    // means the call wrote nothing. Volume row: it reads 65536, writing 32768 answers 0 and reads
    // back 32768, and the machine then shows mic_volume 0.5 (32768 / 65536).
    struct Case {
        OrvLong prop;
        OrvLong access;
        OrvResult attributes;
        OrvResult get;
        OrvLong value;
        OrvLong written;
        OrvResult set;
        OrvLong read_back;
    };
    const Case cases[] = {
        {RK_MDP_PRODUCT_ID, RK_PROPERTY_READ_ONLY, -1, 0, 0x0B22, 1, -1, 0x0B22},
        {RK_MDP_VOLUME, RK_PROPERTY_READ_WRITE, 0, 0, 65536, 32768, 0, 32768},
        {RK_MDP_ENERGY, RK_PROPERTY_READ_WRITE, 0, -1, kUntouched, 1, -1, kUntouched},
        {RK_MDP_MUTE, RK_PROPERTY_READ_WRITE, -1, 0, 0, 1, 0, 1},
        {RK_MDP_AEC, RK_PROPERTY_READ_WRITE, -1, 0, 1, 0, 0, 0},
        {RK_MDP_NC, RK_PROPERTY_READ_WRITE, -1, 0, 0, 1, 0, 1},
        {9, RK_PROPERTY_NOT_AVAILABLE, 0, 0, kUntouched, 1, 0, kUntouched},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the property number of the row.
        SCOPED_TRACE(c.prop);
        OrvLong lAccess = kUntouched;
        EXPECT_EQ(0, pMicrophone->GetDevicePropertyAccessType(lId, c.prop, &lAccess));
        EXPECT_EQ(c.access, lAccess);
        OrvLong lMin = 0, lMax = 0, lStep = 0, lDefault = 0;
        EXPECT_EQ(c.attributes, pMicrophone->GetDevicePropertyAttributes(lId, c.prop, &lMin, &lMax, &lStep, &lDefault));
        OrvLong lValue = kUntouched;
        EXPECT_EQ(c.get, pMicrophone->GetDeviceLONGProperty(lId, c.prop, &lValue));
        EXPECT_EQ(c.value, lValue);
        EXPECT_EQ(c.set, pMicrophone->SetDeviceLONGProperty(lId, c.prop, c.written));
        lValue = kUntouched;
        // Its result is ignored, because for some rows, such as energy, the read itself fails;
        // only the value read back is checked.
        pMicrophone->GetDeviceLONGProperty(lId, c.prop, &lValue);
        EXPECT_EQ(c.read_back, lValue);
    }
    // The rows wrote mute 1 and volume 32768 last, so the simulated speakerphone must now show
    // mute on and half volume.
    EXPECT_TRUE(sim::machine().State("speakerphone")->Snapshot().mic_mute);
    EXPECT_NEAR(sim::machine().State("speakerphone")->Snapshot().mic_volume, 0.5, 0.001);
    EXPECT_EQ(0, pMicrophone->EnableDevicePropertyEvents(lId, RK_MDP_VOLUME));
    EXPECT_EQ(0, pMicrophone->DisableDevicePropertyEvents(lId, RK_MDP_VOLUME));
    // Events for a read-only identity property are refused with -1, while volume events are
    // accepted.
    EXPECT_EQ(-1, pMicrophone->EnableDevicePropertyEvents(lId, RK_MDP_VENDOR_ID));
    EXPECT_EQ(0, pMicrophone->Reserved(0));
    OrvLong lValue = kUntouched;
    // An unknown device id and a null out pointer each fail with -1.
    EXPECT_EQ(-1, pMicrophone->GetDeviceLONGProperty(12345, RK_MDP_VOLUME, &lValue));
    EXPECT_EQ(-1, pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_VOLUME, nullptr));
}

// Volume and mute changed in the simulated machine reach the client's sink;
// a sink registered twice hears each once; a null sink is skipped.
TEST_F(MicrophoneObjectTest, VolumeAndMuteChangesReachTheSinks) {
    // sink is added twice and null once. The second RegisterCallback and the null one still answer
    // 0, and the test below checks that neither causes extra reports.
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    ASSERT_EQ(0, pMicrophone->RegisterCallback(nullptr));
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&other));
    const OrvLong lId = Speakerphone();
    ASSERT_EQ(0, pMicrophone->EnableDevicePropertyEvents(lId, RK_MDP_VOLUME));
    // Sets 25 percent on the machine, which the object reports as 16384, a quarter of 65536.
    Run("volume speakerphone mic 25");
    // Waits on other, which is registered once, so the wait ends at its first volume report.
    ASSERT_TRUE(PumpUntil([&] { return other.Count(Line(lId, RK_MDP_VOLUME, 16384)) >= 1; }));
    Run("mute speakerphone mic on");
    ASSERT_TRUE(PumpUntil([&] { return other.Count(Line(lId, RK_MDP_MUTE, 1)) >= 1; }));
    // Both sinks heard the same reports, the doubly registered one once each
    // (they arrive on this thread, so nothing comes between the two).
    EXPECT_EQ(sink.With("property"), other.With("property"));
    // The last sink gone, nothing more is reported; the object still answers.
    EXPECT_EQ(0, pMicrophone->UnregisterCallback(&sink));
    EXPECT_EQ(0, pMicrophone->UnregisterCallback(nullptr));
    EXPECT_EQ(0, pMicrophone->UnregisterCallback(&other));
    // Lets reports queued before the unregistering arrive, so the count taken next is a stable
    // baseline.
    devhub_test::PumpMessagesUntil([] { return false; }, 100);  // reports already on their way
    const size_t heard = other.Count("property");
    Run("volume speakerphone mic 75");
    devhub_test::PumpMessagesUntil([] { return false; }, 600);  // more than two polls
    // With no sink left, the change to 75 percent produced no further property report.
    EXPECT_EQ(heard, other.Count("property"));
    OrvLong lValue = 0;
    // The value can still be read: 75 percent is 49152 out of 65536.
    EXPECT_EQ(0, pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_VOLUME, &lValue));
    EXPECT_EQ(49152, lValue);
}

TEST_F(MicrophoneObjectTest, RecordingReportsEnergyAndEchoChangesAreBroadcast) {
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    const OrvLong lId = Speakerphone();
    ASSERT_EQ(0, pMicrophone->EnableDevicePropertyEvents(lId, RK_MDP_ENERGY));
    // Ends with the space after the property number, so it matches energy reports of any level.
    const std::string energy = "property " + std::to_string(lId) + " 4 ";
    // Needs at least five reports, which shows that energy keeps being reported rather than sent
    // once.
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(energy) >= 5; }));
    EXPECT_EQ(0, pMicrophone->DisableDevicePropertyEvents(lId, RK_MDP_ENERGY));
    EXPECT_EQ(0, pMicrophone->SetDeviceLONGProperty(lId, RK_MDP_AEC, 0));
    // Exactly one report for a change this client made itself; a duplicate would fail the wait.
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(Line(lId, RK_MDP_AEC, 0)) == 1; }));
    EXPECT_EQ(0, pMicrophone->SetDeviceLONGProperty(lId, RK_MDP_NC, 1));
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(Line(lId, RK_MDP_NC, 1)) == 1; }));
}

TEST_F(MicrophoneObjectTest, ArrivalAndRemovalReachTheSinks) {
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    const OrvLong lId = Speakerphone();
    Run("unplug speakerphone");
    // The removal carries the id the speakerphone had before it was unplugged.
    ASSERT_TRUE(PumpUntil([&] { return sink.Count("removal " + std::to_string(lId)) == 1; }));
    Run("plug speakerphone");
    // Any arrival will do, since the re-plugged device may get a new id; Speakerphone() must then
    // find it again.
    ASSERT_TRUE(PumpUntil([&] { return sink.Count("arrival ") >= 1; }));
    EXPECT_NE(0, Speakerphone());
}

// A sink that gives the object back from inside its call: the object goes
// once the call has returned, and the sinks after it hear nothing.
class ReleasingSink : public Sink {
public:
    // Records the report first, then releases the object only once. Clearing *ppMicrophone makes
    // later reports do nothing, lets the test wait on pMicrophone becoming null, and makes
    // TearDown skip its own release.
    void OnDevicePropertyChanged(OrvLong lDeviceId, OrvLong prop, OrvLong value) override {
        Sink::OnDevicePropertyChanged(lDeviceId, prop, value);
        if (*ppMicrophone == nullptr) return;
        factory->ReleaseMicrophoneDevice(*ppMicrophone);
        *ppMicrophone = nullptr;
    }
    IOrvDeviceManagerFactory* factory = nullptr;
    IOrvMicrophoneDevice** ppMicrophone = nullptr;
};

TEST_F(MicrophoneObjectTest, ASinkMayGiveTheObjectBackFromInsideItsCall) {
    ReleasingSink first;
    first.factory = pFactory;
    first.ppMicrophone = &pMicrophone;
    // first is registered before other, so other's turn would come after the sink that releases
    // the object.
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&first));
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&other));
    const OrvLong lId = Speakerphone();
    ASSERT_EQ(0, pMicrophone->SetDeviceLONGProperty(lId, RK_MDP_AEC, 0));
    ASSERT_TRUE(PumpUntil([&] { return pMicrophone == nullptr; }));
    devhub_test::PumpMessagesUntil([] { return false; }, 200);
    // Even 200 ms later, other has heard no report at all.
    EXPECT_EQ(0u, other.Count("property"));
}

// Once the object has been given back, its microphone is neither recorded
// nor polled any more, although another client keeps the core (and with it
// the microphone manager) alive: a client that asks for the object again
// hears nothing until it reads or enables something itself.
TEST_F(MicrophoneObjectTest, AfterTheReleaseRecordingAndPollingStopWhileTheCoreLivesOn) {
    // A second factory from the same export holds a device manager, which keeps the core alive
    // after the microphone object is released.
    IOrvDeviceManagerFactory* pOtherClient = nullptr;
    auto pfnCreate =
        reinterpret_cast<PFN_CreateDeviceManagerFactory>(GetProcAddress(hModule, kCreateDeviceManagerFactoryName));
    ASSERT_EQ(0, pfnCreate(&pOtherClient));
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, pOtherClient->GetDeviceManager(&pManager));

    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    const OrvLong lId = Speakerphone();
    OrvLong lVolume = 0;
    ASSERT_EQ(0, pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_VOLUME, &lVolume));
    ASSERT_EQ(0, pMicrophone->EnableDevicePropertyEvents(lId, RK_MDP_ENERGY));
    // The volume read and the energy enabling must both have produced reports, showing that
    // polling and recording were running before the release.
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(Line(lId, RK_MDP_VOLUME, lVolume)) >= 1; }));
    ASSERT_TRUE(PumpUntil([&] { return sink.Count("property " + std::to_string(lId) + " 4 ") >= 1; }));
    EXPECT_EQ(0, pMicrophone->UnregisterCallback(&sink));
    EXPECT_EQ(0, pFactory->ReleaseMicrophoneDevice(pMicrophone));
    pMicrophone = nullptr;

    // A fresh object from the same factory that only registers a sink, without reading or enabling
    // anything.
    ASSERT_EQ(0, pFactory->GetMicrophoneDevice(&pMicrophone));
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&other));
    devhub_test::PumpMessagesUntil([] { return false; }, 600);  // more than two polls, many levels
    EXPECT_EQ(std::vector<std::string>{}, other.With("property"));

    // The other client lets go last, so the core outlived the first microphone object for the
    // whole test.
    EXPECT_EQ(0, pOtherClient->ReleaseDeviceManager(pManager));
    EXPECT_EQ(0, pOtherClient->Release());
}

// Four client threads read and write volume and mute of both microphones at
// once (each switch of device reconnects the control) while this thread
// dispatches the control's polls.
TEST_F(MicrophoneObjectTest, FourThreadsUseTheObjectAtOnce) {
    ASSERT_EQ(0, pMicrophone->RegisterCallback(&sink));
    OrvLong lIds[2] = {};
    // Ids of both microphones, so the threads can alternate between them.
    ASSERT_EQ(0, pMicrophone->GetDeviceByIndex(0, &lIds[0]));
    ASSERT_EQ(0, pMicrophone->GetDeviceByIndex(1, &lIds[1]));
    OrvLong lValue = 0;
    ASSERT_EQ(0, pMicrophone->GetDeviceLONGProperty(lIds[0], RK_MDP_VOLUME, &lValue));  // the control's window is here
    constexpr int kRounds = 40;
    std::atomic<int> nFailures{0};
    std::atomic<int> nFinished{0};
    // Each thread joins the runtime as multithreaded and starts on a different device ((i +
    // nThread) % 2), so neighbouring threads keep switching opposite ways. Mute is written as 0
    // and 1 in turn. Any nonzero answer is counted as a failure instead of being asserted, since
    // gtest assertions only end the current function.
    auto client = [&](int nThread) {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) ++nFailures;
        for (int i = 0; i < kRounds; ++i) {
            const OrvLong lId = lIds[(i + nThread) % 2];
            OrvLong lRead = 0;
            if (pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_VOLUME, &lRead) != 0) ++nFailures;
            if (pMicrophone->SetDeviceLONGProperty(lId, RK_MDP_MUTE, i % 2) != 0) ++nFailures;
            if (pMicrophone->GetDeviceLONGProperty(lId, RK_MDP_MUTE, &lRead) != 0) ++nFailures;
        }
        CoUninitialize();
        ++nFinished;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(client, i);
    // Threads are joined before the ASSERT, so that even on a timeout no thread outlives the
    // locals it captured by reference.
    const bool bFinished = PumpUntil([&] { return nFinished == 4; }, 60000);
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(bFinished);
    EXPECT_EQ(0, nFailures.load());
}

}  // namespace
