// The library as a program built elsewhere meets it: loaded by file name,
// its interfaces called by slot position. The interfaces are declared here
// again from the contract's slot tables, not taken from devhub.h, so a
// header or a library whose slots drift from the contract fails here: a
// call lands on another operation, or the library's call on another sink
// operation. Only the public folder is on this file's include path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "header_client.h"
#include "machine_steering.h"

namespace {

using Long = std::int32_t;
using ULong = std::uint32_t;
using Word = char16_t;
using Result = std::int32_t;

}  // namespace

// The contract, slot by slot, with its own names in the global namespace:
// a client's copy of the declarations names the same types as the library's,
// so run-time type checks on either side (a sanitizer's) agree.
struct IOrvVideoDevice;
struct IOrvMicrophoneDevice;

// The slot numbers, not the names, are what must match: a call goes to the vtable entry at that
// position. No member may be added, moved or removed without the contract changing.
struct IOrvDeviceManagerEvents {
    virtual Result OnDeviceArrival(Long lDeviceId, Long lDeviceType) = 0;                 // 0
    virtual Result OnDeviceRemoval(Long lDeviceId, Long lDeviceType) = 0;                 // 1
    virtual Result OnDevicePnPEvent(Long lDeviceId, Long lDeviceType, Long lEvent) = 0;   // 2
    virtual Result OnPowerEvent(Long lFlags) = 0;                                         // 3
    virtual Result OnExtendedEvent(Long l1, Long l2, Long l3, Long l4, Long l5) = 0;      // 4
    virtual Result OnDeviceListReset() = 0;                                               // 5

protected:
    // Protected and non-virtual, so no destructor entries are added to the vtable among the
    // numbered slots, and a client cannot delete the library's object through this pointer.
    ~IOrvDeviceManagerEvents() = default;
};

struct IOrvDeviceManager {
    virtual Result RegisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;                        // 0
    virtual Result UnregisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;                      // 1
    virtual Result Reserved3(Long lParam) = 0;                                                  // 2
    virtual Result Reserved6(Long lParam1, Long lParam2) = 0;                                   // 3
    virtual Result GetDeviceCount(Long lDeviceType, Long* plDeviceCount) = 0;                   // 4
    virtual Result GetDeviceByIndex(Long lDeviceType, Long lDeviceIndex, Long* plDeviceId) = 0;  // 5
    virtual Result GetDeviceFriendlyName(Long lDeviceId, Word* pszName, ULong* pdwWords) = 0;   // 6
    virtual Result GetDevicePath(Long lDeviceId, Word* pszPath, ULong* pdwWords) = 0;           // 7
    virtual Result GetDeviceType(Long lDeviceId, Long* plDeviceType) = 0;                       // 8
    virtual Result GetDeviceVidPidRev(Long lDeviceId, ULong* pVid, ULong* pPid, ULong* pRev) = 0;  // 9

protected:
    ~IOrvDeviceManager() = default;
};

struct IOrvDeviceManagerFactory {
    virtual Result Release() = 0;                                            // 0
    virtual Result GetVideoDevice(IOrvVideoDevice** ppDevice) = 0;           // 1
    virtual Result ReleaseVideoDevice(IOrvVideoDevice* pDevice) = 0;         // 2
    virtual Result GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) = 0;  // 3
    virtual Result ReleaseMicrophoneDevice(IOrvMicrophoneDevice* pDevice) = 0;  // 4
    virtual Result GetDeviceManager(IOrvDeviceManager** ppManager) = 0;      // 5
    virtual Result ReleaseDeviceManager(IOrvDeviceManager* pManager) = 0;    // 6

protected:
    ~IOrvDeviceManagerFactory() = default;
};

namespace {

// Device class values as the contract gives them; 3 is none of them and is used below as an
// invalid class.
constexpr Long kVideo = 1;
constexpr Long kMicrophone = 2;
// Written as unsigned hex and cast, so they compare equal to the library's 32-bit signed results.
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
constexpr Result kNoComponentRuntime = static_cast<Result>(0x800401F0u);
constexpr int kDeadlineMs = 20000;
// The HangGuard deadline, longer than any single wait, so a wait's own timeout reports first.
constexpr int kHangMs = 60000;

// Records every call as "<operation> <arguments>", on whatever thread the
// library makes it.
class RecordingSink final : public IOrvDeviceManagerEvents {
public:
    // Every handler answers 0 and records the arguments in the order the slot received them, so a
    // call landing on the wrong slot shows up as the wrong line.
    Result OnDeviceArrival(Long lId, Long lType) override { return Add("arrival", {lId, lType}); }
    Result OnDeviceRemoval(Long lId, Long lType) override { return Add("removal", {lId, lType}); }
    Result OnDevicePnPEvent(Long lId, Long lType, Long lEvent) override { return Add("pnp", {lId, lType, lEvent}); }
    Result OnPowerEvent(Long lFlags) override { return Add("power", {lFlags}); }
    Result OnExtendedEvent(Long l1, Long l2, Long l3, Long l4, Long l5) override {
        return Add("extended", {l1, l2, l3, l4, l5});
    }
    Result OnDeviceListReset() override { return Add("reset", {}); }

    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    // Builds the text before taking the lock, so only the push is serialized; Add("removal", {7,
    // 1}) records "removal 7 1".
    Result Add(const char* operation, std::initializer_list<Long> args) {
        std::string line = operation;
        for (Long arg : args) line += " " + std::to_string(arg);
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        return 0;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Converts exactly ulWords words rather than stopping at a terminator, so the word count the
// library wrote is checked too. Any word of 0x80 or more becomes '?'.
std::string Text(const Word* psz, ULong ulWords) {
    std::string text;
    for (ULong i = 0; i < ulWords; ++i) text += psz[i] < 0x80 ? static_cast<char>(psz[i]) : '?';
    return text;
}

class OutsideClientTest : public ::testing::Test {
protected:
    // CoInitializeEx runs before the library loads. The module is checked before the result, so a
    // load failure reports the loader's message rather than a result of -1.
    void SetUp() override {
        ASSERT_TRUE(outside_client::JoinComponentRuntime());
        m_loaded = outside_client::LoadFactory("libdevhub.so");
        ASSERT_NE(nullptr, m_loaded.module) << m_loaded.problem;
        ASSERT_EQ(0, m_loaded.result);
        ASSERT_NE(nullptr, m_loaded.factory) << m_loaded.problem;
        m_pFactory = static_cast<IOrvDeviceManagerFactory*>(m_loaded.factory);
    }
    // Releases the factory only if the test has not already done so and cleared the pointer, then
    // unloads. Leaving the runtime comes last, balancing SetUp's join.
    void TearDown() override {
        if (m_pFactory != nullptr) {
            EXPECT_EQ(0, m_pFactory->Release());
        }
        outside_client::Unload(m_loaded);
        outside_client::LeaveComponentRuntime();
    }

    // Fetched once per test and cached. A test that releases it itself must clear m_pManager.
    IOrvDeviceManager* Manager() {
        if (m_pManager == nullptr) {
            EXPECT_EQ(0, m_pFactory->GetDeviceManager(&m_pManager));
            EXPECT_NE(nullptr, m_pManager);
        }
        return m_pManager;
    }
    Long CameraId() {
        Long lId = 0;
        EXPECT_EQ(0, Manager()->GetDeviceByIndex(kVideo, 0, &lId));
        return lId;
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(outside_client::RunMachineCommand(command, &output)) << command << ": " << output;
    }
    // Succeeds only when the whole list equals lines, so an extra or reordered event keeps the
    // wait going until it times out.
    static bool WaitFor(const RecordingSink& sink, const std::vector<std::string>& lines) {
        return outside_client::PumpMessagesUntil([&] { return sink.Lines() == lines; }, kDeadlineMs);
    }
    static std::string Trace(const RecordingSink& sink) {
        std::string trace;
        for (const std::string& line : sink.Lines()) trace += line + "\n";
        return trace;
    }

    outside_client::HangGuard m_hangGuard{kHangMs};
    outside_client::LoadedFactory m_loaded;
    IOrvDeviceManagerFactory* m_pFactory = nullptr;
    IOrvDeviceManager* m_pManager = nullptr;
};

TEST_F(OutsideClientTest, FactorySlotsHandOutAndTakeBackTheirObjects) {
    IOrvDeviceManager* pManager = nullptr;
    ASSERT_EQ(0, m_pFactory->GetDeviceManager(&pManager));
    ASSERT_NE(nullptr, pManager);
    IOrvDeviceManager* pAgain = nullptr;
    // A second Get hands back the same pointer, which makes the two ReleaseDeviceManager calls
    // below a pair.
    EXPECT_EQ(0, m_pFactory->GetDeviceManager(&pAgain));
    EXPECT_EQ(pManager, pAgain);

    // The camera and microphone objects may not be offered; either way a Get
    // answers 0 with an object or -1 without one, and a Release answers 0.
    IOrvVideoDevice* pVideo = nullptr;
    const Result lVideo = m_pFactory->GetVideoDevice(&pVideo);
    // Either outcome passes, as long as the result and the pointer agree.
    EXPECT_TRUE((lVideo == 0 && pVideo != nullptr) || (lVideo == -1 && pVideo == nullptr)) << lVideo;
    IOrvMicrophoneDevice* pMicrophone = nullptr;
    const Result lMicrophone = m_pFactory->GetMicrophoneDevice(&pMicrophone);
    EXPECT_TRUE((lMicrophone == 0 && pMicrophone != nullptr) || (lMicrophone == -1 && pMicrophone == nullptr))
        << lMicrophone;
    // Compared as void* because the two interface types are unrelated.
    EXPECT_NE(static_cast<void*>(pManager), static_cast<void*>(pVideo));
    // The same pointers go back, even when they are null, and each release must still answer 0.
    EXPECT_EQ(0, m_pFactory->ReleaseVideoDevice(pVideo));
    EXPECT_EQ(0, m_pFactory->ReleaseMicrophoneDevice(pMicrophone));

    // Two releases for two Gets; the object works until the last.
    EXPECT_EQ(0, m_pFactory->ReleaseDeviceManager(pManager));
    Long lCount = -1;
    // After the first of the two releases, the object still answers and counts the single camera.
    EXPECT_EQ(0, pManager->GetDeviceCount(kVideo, &lCount));
    EXPECT_EQ(1, lCount);
    EXPECT_EQ(0, m_pFactory->ReleaseDeviceManager(pManager));
}

TEST_F(OutsideClientTest, DeviceManagerSlotsAnswerForTheDefaultWorld) {
    const Long lCamera = CameraId();
    ASSERT_GT(lCamera, 0);
    struct Case {
        const char* slot;
        std::function<std::string(IOrvDeviceManager&)> call;
        std::string expected;  // the result, then what the call wrote
    };
    // A text query of the camera: its result, the word count and the first
    // "shown" characters of the text.
    const auto text = [lCamera](auto query, size_t shown) {
        // Calls through a pointer to member, so the slot chosen at the call site decides the
        // operation. The friendly-name row expects "0 22 " followed by the 22 converted words.
        return [lCamera, query, shown](IOrvDeviceManager& manager) {
            Word szText[260] = {};
            ULong ulWords = 260;
            const Result lResult = (manager.*query)(lCamera, szText, &ulWords);
            return std::to_string(lResult) + " " + std::to_string(ulWords) + " " +
                   Text(szText, ulWords).substr(0, shown);
        };
    };
    const auto count = [](Long lClass) {
        return [lClass](IOrvDeviceManager& manager) {
            Long lCount = -1;
            const Result lResult = manager.GetDeviceCount(lClass, &lCount);
            return std::to_string(lResult) + " " + std::to_string(lCount);
        };
    };
    const auto index = [](Long lClass, Long lIndex) {
        return [lClass, lIndex](IOrvDeviceManager& manager) {
            Long lId = -1;
            const Result lResult = manager.GetDeviceByIndex(lClass, lIndex, &lId);
            return std::to_string(lResult) + " " + std::to_string(lId);
        };
    };
    // Each row starts with its slot number so a failure names the slot. The expected text is the
    // result followed by the outputs, where -1 in an output means the call left it untouched.
    const Case cases[] = {
        {"2 Reserved3", [](IOrvDeviceManager& m) { return std::to_string(m.Reserved3(5)); }, "0"},
        {"3 Reserved6", [](IOrvDeviceManager& m) { return std::to_string(m.Reserved6(5, 6)); }, "0"},
        {"4 GetDeviceCount, cameras", count(kVideo), "0 1"},
        {"4 GetDeviceCount, microphones", count(kMicrophone), "0 2"},
        {"4 GetDeviceCount, not a device class", count(3), std::to_string(kFail) + " -1"},
        {"5 GetDeviceByIndex", index(kVideo, 0), "0 " + std::to_string(lCamera)},
        {"5 GetDeviceByIndex, past the end", index(kVideo, 1), std::to_string(kInvalidArg) + " -1"},
        {"6 GetDeviceFriendlyName", text(&IOrvDeviceManager::GetDeviceFriendlyName, 40),
         "0 22 Auditron MX7700 Camera"},
        {"7 GetDevicePath", text(&IOrvDeviceManager::GetDevicePath, 25), "0 95 \\\\?\\usb#vid_2f7a&pid_0b21"},
        {"8 GetDeviceType",
         [lCamera](IOrvDeviceManager& m) {
             Long lType = -1;
             const Result lResult = m.GetDeviceType(lCamera, &lType);
             return std::to_string(lResult) + " " + std::to_string(lType);
         },
         "0 0"},
        {"9 GetDeviceVidPidRev",
         [lCamera](IOrvDeviceManager& m) {
             ULong ulVid = 0, ulPid = 0, ulRev = 0;
             const Result lResult = m.GetDeviceVidPidRev(lCamera, &ulVid, &ulPid, &ulRev);
             char szIds[40];
             // Prints each id as at least four uppercase hex digits, for comparison with "2F7A
             // 0B21 0100".
             std::snprintf(szIds, sizeof szIds, "%04X %04X %04X", ulVid, ulPid, ulRev);
             return std::to_string(lResult) + " " + szIds;
         },
         "0 2F7A 0B21 0100"},
    };
    // Manager() returns the same cached object for every row.
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.call(*Manager())) << c.slot;
}

TEST_F(OutsideClientTest, SinkSlotsHearEachEventThroughTheirOwnOperation) {
    RecordingSink first;
    ASSERT_EQ(0, Manager()->RegisterEvents(&first));
    const std::string oldCamera = std::to_string(CameraId());
    // The removal line carries the old id and the video class 1.
    Run("unplug camera");
    ASSERT_TRUE(WaitFor(first, {"removal " + oldCamera + " 1"})) << Trace(first);
    Run("plug camera");
    // Waits for two lines rather than an exact list, because the camera's new id is only known
    // once it is plugged back in; the exact list is compared next.
    ASSERT_TRUE(outside_client::PumpMessagesUntil([&] { return first.Lines().size() == 2; }, kDeadlineMs))
        << Trace(first);
    const std::vector<std::string> hotPlug = {"removal " + oldCamera + " 1",
                                              "arrival " + std::to_string(CameraId()) + " 1"};
    EXPECT_EQ(hotPlug, first.Lines());

    // The first sink leaves and a second one takes its place; after a
    // resume the list starts again, the camera among its arrivals.
    EXPECT_EQ(0, Manager()->UnregisterEvents(&first));
    RecordingSink second;
    ASSERT_EQ(0, Manager()->RegisterEvents(&second));
    // A sleep followed by a resume makes the library start its device list again.
    Run("sleep");
    Run("resume");
    // Returns an empty string while no camera is listed, and heard() rejects empty strings, so the
    // wait goes on until the camera is listed and its arrival has been heard.
    const auto cameraArrival = [&] {
        Long lId = 0;
        return Manager()->GetDeviceByIndex(kVideo, 0, &lId) == 0 ? "arrival " + std::to_string(lId) + " 1" : "";
    };
    const auto heard = [&](const std::string& line) {
        const auto lines = second.Lines();
        return !line.empty() && std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(outside_client::PumpMessagesUntil([&] { return heard(cameraArrival()); }, kDeadlineMs))
        << Trace(second);
    // The reset comes before any of the arrivals.
    EXPECT_EQ("reset", second.Lines().front());
    // The unregistered first sink heard nothing of the resume.
    EXPECT_EQ(hotPlug, first.Lines());
}

// A thread that has not joined the component runtime is told so when it
// asks for the camera or microphone object, and gets none.
TEST_F(OutsideClientTest, WithoutTheComponentRuntimeCameraAndMicrophoneAreRefused) {
    // A new thread that never calls JoinComponentRuntime, so both Gets must refuse.
    std::thread outside([&] {
        IOrvVideoDevice* pVideo = nullptr;
        EXPECT_EQ(kNoComponentRuntime, m_pFactory->GetVideoDevice(&pVideo));
        EXPECT_EQ(nullptr, pVideo);
        IOrvMicrophoneDevice* pMicrophone = nullptr;
        EXPECT_EQ(kNoComponentRuntime, m_pFactory->GetMicrophoneDevice(&pMicrophone));
        EXPECT_EQ(nullptr, pMicrophone);
    });
    outside.join();
}

// Two clients of one process (two plug-ins of one host) each call the
// export and get the same factory; one of them letting go of everything
// leaves the other's object working.
TEST_F(OutsideClientTest, OneClientsReleaseLeavesTheOtherClientsObjects) {
    // A second load of the same file returns the same factory pointer.
    const outside_client::LoadedFactory second = outside_client::LoadFactory("libdevhub.so");
    ASSERT_EQ(0, second.result);
    auto* pSecond = static_cast<IOrvDeviceManagerFactory*>(second.factory);
    EXPECT_EQ(m_pFactory, pSecond);
    IOrvDeviceManager* pSecondManager = nullptr;
    ASSERT_EQ(0, pSecond->GetDeviceManager(&pSecondManager));
    RecordingSink sink;
    ASSERT_EQ(0, pSecondManager->RegisterEvents(&sink));

    const Long lCamera = CameraId();
    // m_pManager was set when CameraId went through Manager(). Clearing both pointers keeps
    // TearDown from releasing them a second time.
    EXPECT_EQ(0, m_pFactory->ReleaseDeviceManager(m_pManager));
    EXPECT_EQ(0, m_pFactory->Release());
    m_pFactory = nullptr;
    m_pManager = nullptr;

    Long lCount = -1;
    EXPECT_EQ(0, pSecondManager->GetDeviceCount(kVideo, &lCount));
    EXPECT_EQ(1, lCount);
    Run("unplug camera");
    // The second client's sink still hears the removal after the first client let go of
    // everything.
    EXPECT_TRUE(WaitFor(sink, {"removal " + std::to_string(lCamera) + " 1"})) << Trace(sink);
    Run("plug camera");
    EXPECT_EQ(0, pSecondManager->UnregisterEvents(&sink));
    EXPECT_EQ(0, pSecond->ReleaseDeviceManager(pSecondManager));
    EXPECT_EQ(0, pSecond->Release());
    // TearDown unloads m_loaded, so each of the two loads is balanced by one unload.
    outside_client::Unload(second);
}

// Four threads of one client use the factory and the device-manager object
// at once, each as a client of its own, while this thread (which made the
// core) dispatches messages.
TEST_F(OutsideClientTest, FourThreadsUseTheFactoryAndTheDeviceManager) {
    // The core is made on this thread, through Manager(), before any worker starts.
    ASSERT_GT(CameraId(), 0);
    constexpr int kRounds = 50;
    std::atomic<int> nFailures{0};
    std::atomic<int> nFinished{0};
    // Each round loads, gets, queries, releases and unloads, so loads and factory and manager
    // references rise and fall on four threads at once. A failed Get counts as a failure and skips
    // the round after unloading.
    auto client = [&] {
        for (int i = 0; i < kRounds; ++i) {
            const outside_client::LoadedFactory loaded = outside_client::LoadFactory("libdevhub.so");
            auto* pFactory = static_cast<IOrvDeviceManagerFactory*>(loaded.factory);
            IOrvDeviceManager* pManager = nullptr;
            if (loaded.result != 0 || pFactory->GetDeviceManager(&pManager) != 0) {
                ++nFailures;
                outside_client::Unload(loaded);
                continue;
            }
            Long lCount = -1;
            Long lId = 0;
            Word szName[260] = {};
            ULong ulWords = 260;
            // The default world has two microphones, so any other count is a failure.
            if (pManager->GetDeviceCount(kMicrophone, &lCount) != 0 || lCount != 2 ||
                pManager->GetDeviceByIndex(kVideo, 0, &lId) != 0 ||
                pManager->GetDeviceFriendlyName(lId, szName, &ulWords) != 0)
                ++nFailures;
            pFactory->ReleaseDeviceManager(pManager);
            pFactory->Release();
            outside_client::Unload(loaded);
        }
        ++nFinished;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(client);
    const bool bFinished = outside_client::PumpMessagesUntil([&] { return nFinished == 4; }, kDeadlineMs * 3);
    // Threads are joined before the ASSERT, so that even on a timeout no thread outlives the
    // atomics it captured by reference.
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(bFinished);
    EXPECT_EQ(0, nFailures.load());
}

}  // namespace
