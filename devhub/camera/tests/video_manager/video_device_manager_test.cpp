// The camera manager over a core on the simulated machine: binding, access
// types, the generic-driver test, zoom limits, the holding program, the
// status block, events and release.
#include "devhub/camera/video_device_manager.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <string>

#include "devhub/camera/tests/video_manager/camera_world.h"
#include "platform/process/processes.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/machine/sim_system.h"
#include "testing/watchdog.h"

// Lets posix_spawn hand this process's environment to the child.
extern char** environ;

using devhub_test::CallbackRecorder;
using devhub_test::CameraWorld;

namespace {

// Used as a device id the manager does not know; the tests expect it to give the unknown-device
// answers.
constexpr LONG kUnknownDevice = 999;

void WithState(const char* name, const std::function<void(sim::DeviceState&)>& change) {
    sim::machine().State(name)->With([&](sim::DeviceState& s) { change(s); });
}

// Without a core, registering the same callback twice succeeds, but it is listed only once, so the
// second unregister fails. Device questions fail, while the current-user process check still
// answers. The object came from new, so the test ends by releasing it.
TEST(VideoDeviceManager, UnboundAnswersFailButKeepsCallbacksAndProcessQuestions) {
    auto* manager = new CVideoDeviceManager(nullptr);
    CallbackRecorder recorder;
    EXPECT_EQ(S_OK, manager->RegisterCallback(&recorder));
    EXPECT_EQ(S_OK, manager->RegisterCallback(&recorder));
    EXPECT_EQ(S_OK, manager->UnregisterCallback(&recorder));
    EXPECT_EQ(E_FAIL, manager->UnregisterCallback(&recorder));  // it was listed once
    LONG lValue = 5;
    EXPECT_EQ(E_FAIL, manager->GetDeviceCount(&lValue));
    EXPECT_EQ(E_FAIL, manager->GetDevicePropertyAccessType(1, 1, 0, &lValue));
    EXPECT_EQ(E_FAIL, manager->Reserved17(0, 0, 0, 0));
    BYTE bResult = 7;
    EXPECT_EQ(S_OK, manager->IsProcessOfCurrentUser(GetCurrentProcessId(), &bResult));
    EXPECT_EQ(1, bResult);
    EXPECT_EQ(E_INVALIDARG, manager->IsProcessOfCurrentUser(GetCurrentProcessId(), nullptr));
    manager->Release();
}

TEST(VideoDeviceManager, AccessTypesFollowTheDriversFlags) {
    CameraWorld world("device mx7700-camera service=orvcam\n");
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    ASSERT_GT(camera, 0);
    struct Case {
        LONG category;
        LONG property;
        HRESULT hr;
        LONG type;
    };
    const Case cases[] = {
        {1, 0, S_OK, 0},      // brightness: read and write
        {0, 8, S_OK, 1},      // driver version: read only
        {2, 48, S_OK, 1},     // status block
        {3, 10, S_OK, 0},     // relative pan
        {1, 99, S_OK, -1},    // a property the set lacks
        {9, 0, E_FAIL, -1},   // no set for category 9
        {12, 0, E_FAIL, -1},  // nor beyond 10
    };
    // lType starts at 77, so the expected -1 for a missing property or set shows that the call
    // wrote the output. Type 0 means read and write; type 1 means read only.
    for (const Case& c : cases) {
        LONG lType = 77;
        EXPECT_EQ(c.hr, manager->GetDevicePropertyAccessType(camera, c.category, c.property, &lType))
            << c.category << "/" << c.property;
        EXPECT_EQ(c.type, lType) << c.category << "/" << c.property;
    }
    EXPECT_EQ(E_INVALIDARG, manager->GetDevicePropertyAccessType(camera, 1, 0, nullptr));
    BYTE bSupported = 7;
    // For an unknown device the set question still answers S_OK, with 0.
    EXPECT_EQ(S_OK, manager->IsDevicePropertySetSupported(kUnknownDevice, 1, &bSupported));
    EXPECT_EQ(0, bSupported);
}

TEST(VideoDeviceManager, GenericDriverIsToldByTheCapturedDevicesService) {
    CameraWorld world("device mx7700-camera\ndevice mx7700-camera name=own service=orvcam\n");
    IVideoDeviceManager* manager = world.Manager();
    struct Case {
        LONG id;
        HRESULT hr;
        BYTE uvc;
    };
    // The plain camera has no service and counts as generic (1); "own" runs under the orvcam
    // service (0). The unknown id gives E_FAIL and still sets the output to 0, overwriting the
    // initial 7.
    const Case cases[] = {{world.CameraId("camera"), S_OK, 1}, {world.CameraId("own"), S_OK, 0},
                          {kUnknownDevice, E_FAIL, 0}};
    for (const Case& c : cases) {
        BYTE bUvc = 7;
        EXPECT_EQ(c.hr, manager->IsUvcDevice(c.id, &bUvc)) << c.id;
        EXPECT_EQ(c.uvc, bUvc) << c.id;
    }
    EXPECT_EQ(E_INVALIDARG, manager->IsUvcDevice(cases[0].id, nullptr));
}

TEST(VideoDeviceManager, SomeProductsTakeTheirLensLimitsForTheZoom) {
    struct Case {
        const char* scenario;
        std::vector<LONG> range;  // min, max, step, default
    };
    const Case cases[] = {{"device mx7700-camera service=orvcam\n", {100, 400, 1, 100}},
                          {"device mx7700-camera service=orvcam pid=0C3A\n", {100, 400, 10, 100}},
                          {"device mx7700-camera service=orvcam pid=0C41\n", {100, 400, 10, 100}}};
    // Each case builds and tears down its own world. Category 2, property 54 reports a step of 1
    // on the base product and 10 on the two listed product ids.
    for (const Case& c : cases) {
        CameraWorld world(c.scenario);
        LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0;
        EXPECT_EQ(S_OK, world.Manager()->GetDevicePropertyAttributes(world.CameraId("camera"), 2, 54, &lMin, &lMax,
                                                                      &lStep, &lDefault));
        EXPECT_EQ(c.range, std::vector<LONG>({lMin, lMax, lStep, lDefault})) << c.scenario;
    }
}

// A real process of this machine for the camera to be held by.
class SleepingChild {
public:
    SleepingChild() {
        char program[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {program, seconds, nullptr};
        // argv is built from writable arrays because posix_spawn takes char* const[]. On failure
        // m_pid stays 0, and both pid() and the destructor treat that as no child.
        if (posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ) != 0) m_pid = 0;
    }
    ~SleepingChild() {
        if (m_pid == 0) return;
        // SIGKILL followed by waitpid reaps the child, so it does not stay behind as a zombie.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    DWORD pid() const { return static_cast<DWORD>(m_pid); }

private:
    pid_t m_pid = 0;
};

std::string Image(DWORD pid) {
    char path[4096] = {};
    // readlink does not terminate the buffer, so only n bytes are used; a failure (-1) or an empty
    // link gives an empty string.
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

TEST(VideoDeviceManager, TheHoldingProgramIsNamedByItsProcess) {
    SleepingChild child;
    ASSERT_NE(0u, child.pid());
    CameraWorld world("device mx7700-camera\n");
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    struct Case {
        const char* name;
        std::function<void()> hold;
        HRESULT hr;
        BYTE inUse;
        std::string app;
        std::string path;
    };
    // The cases run in order against one world and each builds on the state left by the one
    // before. "a real process" expects the file name after the last '/' of the child's /proc exe
    // link as the app, and the whole link as the path. "a process that has gone" keeps in_use_by
    // from the case before and only changes the pid, so the camera still reads as held while the
    // call fails.
    const Case cases[] = {
        {"free", [] { WithState("camera", [](sim::DeviceState& s) { s.in_use_by.clear(); }); }, S_OK, 0, "untouched",
         "untouched"},
        {"a program of the machine",
         [] {
             std::string output;
             sim::RunCommand("in-use-by camera meeting-app", &output);
         },
         S_OK, 1, "meeting-app", "C:\\Program Files\\meeting-app\\meeting-app.exe"},
        {"a real process",
         [&] {
             WithState("camera", [&](sim::DeviceState& s) {
                 s.in_use_by = "sleep";
                 s.owner_process = child.pid();
             });
         },
         S_OK, 1, Image(child.pid()).substr(Image(child.pid()).rfind('/') + 1), Image(child.pid())},
        {"a process that has gone",
         [] { WithState("camera", [](sim::DeviceState& s) { s.owner_process = 0x3FFFFFF0; }); }, E_FAIL, 1,
         "untouched", "untouched"},
    };
    for (const Case& c : cases) {
        c.hold();
        BYTE bInUse = 7;
        DWORD dwProcessId = 0;
        WCHAR szApp[64] = u"untouched";
        WCHAR szPath[MAX_PATH] = u"untouched";
        DWORD dwApp = 64, dwPath = MAX_PATH;
        EXPECT_EQ(c.hr, manager->GetDeviceOwnerApplication(camera, &bInUse, &dwProcessId, szApp, &dwApp, szPath, &dwPath))
            << c.name;
        EXPECT_EQ(c.inUse, bInUse) << c.name;
        EXPECT_EQ(c.app, to_utf8(szApp)) << c.name;
        EXPECT_EQ(c.path, to_utf8(szPath)) << c.name;
        // When the names are filled in, the returned lengths leave out the terminator; for
        // example, "meeting-app" gives 11.
        if (c.app != "untouched") {
            EXPECT_EQ(c.app.size(), dwApp);
            EXPECT_EQ(c.path.size(), dwPath);
        }
    }
}

TEST(VideoDeviceManager, OwnerNamesNeverOverrunTheirBuffers) {
    CameraWorld world("device mx7700-camera in-use-by=meeting-app\n");
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    BYTE bInUse = 0;
    DWORD dwProcessId = 0;
    WCHAR szApp[16];
    WCHAR szPath[16];
    for (WCHAR& c : szApp) c = u'#';
    for (WCHAR& c : szPath) c = u'#';
    // dwApp is one short of the 12 that "meeting-app" needs with its terminator. The call reports
    // both needed sizes and writes neither buffer. The path size, 45, is the 44 characters of
    // C:\Program Files\meeting-app\meeting-app.exe plus the terminator.
    DWORD dwApp = 11;  // "meeting-app" needs 12 with its terminator
    DWORD dwPath = 16;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
              manager->GetDeviceOwnerApplication(camera, &bInUse, &dwProcessId, szApp, &dwApp, szPath, &dwPath));
    EXPECT_EQ(12u, dwApp);
    EXPECT_EQ(45u, dwPath);
    EXPECT_EQ(u'#', szApp[0]);
    EXPECT_EQ(u'#', szPath[0]);
    // An unknown device is an error, not a free camera with garbage in it.
    bInUse = 1;
    dwProcessId = 1234;
    EXPECT_EQ(E_FAIL, manager->GetDeviceOwnerApplication(kUnknownDevice, &bInUse, &dwProcessId, szApp, &dwApp, szPath,
                                                         &dwPath));
    // The unknown device clears both outputs that were preset to 1 and 1234.
    EXPECT_EQ(0, bInUse);
    EXPECT_EQ(0u, dwProcessId);
    // A null in-use pointer is refused before any lookup.
    EXPECT_EQ(E_INVALIDARG, manager->GetDeviceOwnerApplication(camera, nullptr, &dwProcessId, szApp, &dwApp, szPath,
                                                               &dwPath));
}

TEST(VideoDeviceManager, StatusWordsComeFromTheStatusBlock) {
    CameraWorld world("device mx7700-camera\n");
    IVideoDeviceManager* manager = world.Manager();
    // Word 7 carries the frames captured, word 8 the frames dropped, and byte 2 the streaming
    // flag, so the expected values are 1234, 5 and 1.
    WithState("camera", [](sim::DeviceState& s) {
        s.frames_captured = 1234;
        s.frames_dropped = 5;
        s.streaming = true;
    });
    LONG lWord7 = 0, lWord8 = 0;
    BYTE bByte2 = 0;
    ASSERT_EQ(S_OK, manager->GetDeviceStatus(world.CameraId("camera"), &lWord7, &lWord8, &bByte2));
    EXPECT_EQ(std::vector<LONG>({1234, 5, 1}), std::vector<LONG>({lWord7, lWord8, bByte2}));
    // An unknown device: zeroes, not reported.
    ASSERT_EQ(S_OK, manager->GetDeviceStatus(kUnknownDevice, &lWord7, &lWord8, nullptr));
    EXPECT_EQ(std::vector<LONG>({0, 0}), std::vector<LONG>({lWord7, lWord8}));
    EXPECT_EQ(E_INVALIDARG, manager->GetDeviceStatus(kUnknownDevice, nullptr, &lWord8, nullptr));
}

TEST(VideoDeviceManager, OnlyTheNotificationEventReachesTheCallbacks) {
    Watchdog watchdog(std::chrono::seconds(30), "camera events");
    CameraWorld world("device mx7700-camera service=orvcam\n");
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    CallbackRecorder recorder;
    ASSERT_EQ(S_OK, manager->RegisterCallback(&recorder));
    CKsEventListener* pZoom = nullptr;
    CKsEventListener* pStatus = nullptr;
    // Events can be enabled for type 9, id 3 and for type 3, id 0; category 11 is refused, and so
    // is a null listener output.
    ASSERT_EQ(S_OK, manager->EnableDevicePropertyEvents(camera, 9, 3, &pZoom));
    ASSERT_EQ(S_OK, manager->EnableDevicePropertyEvents(camera, 3, 0, &pStatus));
    EXPECT_EQ(E_FAIL, manager->EnableDevicePropertyEvents(camera, 11, 0, &pStatus));
    EXPECT_EQ(E_INVALIDARG, manager->EnableDevicePropertyEvents(camera, 9, 3, nullptr));
    // The lens set raises both the change (type 9) and the status event (3).
    ASSERT_EQ(S_OK, manager->SetDeviceLONGProperty(camera, 2, 54, 250));
    const std::string expected = "property " + std::to_string(camera) + " 9 3 0";
    ASSERT_TRUE(devhub_test::WaitForLine(recorder, expected));
    // After the expected line arrives, pumping 200 ms more gives any stray status line time to
    // appear before the exact comparison.
    devhub_test::PumpFor(200);
    EXPECT_EQ(std::vector<std::string>({expected}), recorder.lines);
    EXPECT_EQ(S_OK, manager->DisableDevicePropertyEvents(camera, pZoom));
    EXPECT_EQ(S_OK, manager->DisableDevicePropertyEvents(camera, pStatus));
    manager->UnregisterCallback(&recorder);
}

TEST(VideoDeviceManager, RemovalsReachTheCallbacksOnTheirThread) {
    Watchdog watchdog(std::chrono::seconds(30), "camera removal");
    CameraWorld world("device mx7700-camera\n");
    // A short settle delay lets the removal reach the callback within WaitForLine's ten seconds.
    // The recorder's lines are only filled while this thread pumps messages.
    world.SettleQuickly();
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    CallbackRecorder recorder;
    ASSERT_EQ(S_OK, manager->RegisterCallback(&recorder));
    std::string output;
    ASSERT_TRUE(sim::RunCommand("unplug camera", &output)) << output;
    EXPECT_TRUE(devhub_test::WaitForLine(recorder, "removal " + std::to_string(camera)));
    manager->UnregisterCallback(&recorder);
}

// A callback that has the core release the manager from inside its call.
class ReleasingCallback : public CallbackRecorder {
public:
    explicit ReleasingCallback(IRKDeviceManager* core) : m_core(core) {}
    OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId, OrvLong lReserved) override {
        CallbackRecorder::OnDevicePropertyEvent(lDeviceId, lEventType, lEventId, lReserved);
        // Releases the camera manager through the core while the manager is still in the middle of
        // delivering this callback.
        m_core->ReleaseDeviceTypeManager(DT_VIDEO, 0);
        return 0;
    }

private:
    IRKDeviceManager* m_core;
};

TEST(VideoDeviceManager, ACallbackMayHaveTheManagerReleased) {
    Watchdog watchdog(std::chrono::seconds(30), "release from a callback");
    CameraWorld world("device mx7700-camera\n");
    IVideoDeviceManager* manager = world.Manager();
    const LONG camera = world.CameraId("camera");
    ReleasingCallback first(world.core());
    CallbackRecorder second;
    // first is registered before second, so when first has the manager released during its call,
    // second is never called. PumpFor(100) gives any late call a chance to show up.
    ASSERT_EQ(S_OK, manager->RegisterCallback(&first));
    ASSERT_EQ(S_OK, manager->RegisterCallback(&second));
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(S_OK, manager->EnableDevicePropertyEvents(camera, 9, 3, &pListener));
    ASSERT_EQ(S_OK, manager->SetCameraControl(camera, 3, 200, 2));
    ASSERT_TRUE(devhub_test::WaitForLine(first, "property " + std::to_string(camera) + " 9 3 0"));
    devhub_test::PumpFor(100);
    // Released inside the first call: the second hears nothing.
    EXPECT_TRUE(second.lines.empty());
}

// Kernel-streaming events keep firing on listener threads while the core
// releases the manager: none may reach it once it is going.
TEST(VideoDeviceManager, ReleaseWhileEventsFireOnListenerThreads) {
    Watchdog watchdog(std::chrono::seconds(60), "release under events");
    CameraWorld world("device mx7700-camera\n");
    IKSDevManager* ks = nullptr;
    ASSERT_EQ(S_OK, world.core()->GetKSDevManager(&ks));
    const LONG camera = world.CameraId("camera");
    // Each round gets a fresh manager from the core and enables a listener. A thread then drives
    // zoom through the KS manager, 100, 110, …, 400, then 100 again. The video manager is released
    // while that thread runs; then the thread is stopped and joined, and the listener is disabled
    // through the KS manager.
    for (int round = 0; round < 5; ++round) {
        IVideoDeviceManager* manager = world.Manager();
        CKsEventListener* pListener = nullptr;
        ASSERT_EQ(S_OK, manager->EnableDevicePropertyEvents(camera, 9, 3, &pListener));
        std::atomic<bool> stop{false};
        std::thread zoomer([&] {
            for (LONG zoom = 100; !stop; zoom = zoom == 400 ? 100 : zoom + 10) ks->SetCameraControl(camera, 3, zoom, 2);
        });
        devhub_test::PumpFor(20);
        EXPECT_EQ(S_OK, world.core()->ReleaseDeviceTypeManager(DT_VIDEO, 0));
        devhub_test::PumpFor(20);
        stop = true;
        zoomer.join();
        EXPECT_EQ(S_OK, ks->DisableEvent(camera, pListener));
    }
}

}  // namespace
