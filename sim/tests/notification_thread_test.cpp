// Notifications reach a window on its own thread: the machine is driven from
// the test thread while another thread owns the window and pumps messages.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "sim/machine/machine.h"
#include "sim/tests/recording_window.h"
#include "sim/tests/world_fixture.h"
#include "testing/watchdog.h"

namespace {

using namespace std::chrono_literals;
// Private message that ends the pump loop. It is posted to the window rather than the thread, and
// it still reaches GetMessageW because the loop reads messages for every window of this thread.
constexpr UINT kQuit = WM_APP + 1;

// A thread that owns a recording window watching the camera, and pumps.
class WindowThread {
public:
    // Starts the thread, then waits up to five seconds for it to report that the window exists and
    // both registrations are made. Once the wait returns ready, the promise makes window_ and
    // thread_id_ visible to this thread.
    explicit WindowThread(std::u16string camera_path) {
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, path = std::move(camera_path), &ready] {
            RunWindow(path, ready);
        });
        EXPECT_EQ(started.wait_for(5s), std::future_status::ready);
    }
    // Posting kQuit ends the pump loop, so RunWindow returns and its local window is destroyed on
    // the thread that created it. The join then waits for that to finish.
    ~WindowThread() {
        PostMessageW(window_->hwnd(), kQuit, 0, 0);
        thread_.join();
    }
    simtest::RecordingWindow& window() { return *window_; }
    DWORD thread_id() const { return thread_id_; }

private:
    void RunWindow(const std::u16string& path, std::promise<void>& ready) {
        simtest::RecordingWindow window;
        window.WatchClass(KSCATEGORY_CAPTURE);
        window.WatchDevice(path, "camera-video");
        // window_ points at this stack local, which stays alive until the loop below ends, that
        // is, until the destructor posts kQuit.
        window_ = &window;
        thread_id_ = GetCurrentThreadId();
        ready.set_value();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != kQuit) DispatchMessageW(&msg);
    }

    simtest::RecordingWindow* window_ = nullptr;
    DWORD thread_id_ = 0;
    std::thread thread_;
};

TEST(NotificationThreads, WindowOnAnotherThreadGetsEveryEventOnItsThread) {
    Watchdog watchdog(20s);
    simtest::UseWorld("device mx7700-camera");
    WindowThread owner(simtest::WalkInterfaces(KSCATEGORY_CAPTURE).at(0).path);
    ASSERT_TRUE(sim::machine().Unplug("camera"));
    ASSERT_TRUE(sim::machine().Plug("camera"));
    ASSERT_TRUE(sim::machine().Sleep());
    ASSERT_TRUE(sim::machine().Resume());
    std::vector<std::string> expected = {
        "query-remove camera-video", "remove-pending camera-video", "remove-complete camera-video",
        "remove-complete 0b21/capture", "arrival 0b21/capture", "power query-suspend", "power suspend",
        "power resume-automatic", "power resume-suspend"};
    // Unplug gives three handle events for the opened camera interface, then the class removal.
    // Plug gives the class arrival. Sleep and Resume give two power events each.
    EXPECT_EQ(owner.window().Trace(), expected);
    // Every message was handled on the owner thread, and none on the test thread that drove the
    // machine.
    EXPECT_EQ(owner.window().Threads(), std::set<DWORD>{owner.thread_id()});
}

// Two threads plugging and unplugging different devices while a window
// listens: every event arrives, none is lost or doubled.
TEST(NotificationThreads, ConcurrentEventsOnDifferentDevices) {
    Watchdog watchdog(30s);
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-camera");
    WindowThread owner(simtest::WalkInterfaces(KSCATEGORY_CAPTURE).at(0).path);
    auto cycle = [](const char* name) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(sim::machine().Vanish(name));
            EXPECT_TRUE(sim::machine().Plug(name));
        }
    };
    std::thread first(cycle, "camera");
    std::thread second(cycle, "camera2");
    first.join();
    second.join();
    auto trace = owner.window().Trace();
    // Two devices times 20 cycles give 40 class arrivals and 40 class removals. The handle
    // registration watches only the first capture interface opened at start, so its
    // remove-complete is expected just once.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "arrival 0b21/capture"), 40);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "remove-complete 0b21/capture"), 40);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "remove-complete camera-video"), 1);
}

}  // namespace
