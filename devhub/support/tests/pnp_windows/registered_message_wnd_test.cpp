// The callback window moves events from any thread to its own thread, and
// the registered message names give the same numbers as the platform's own
// registration.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "devhub/support/registered_message_wnd.h"
#include "devhub/support/registered_messages.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace {

// The longest wait, in milliseconds. A lost message then fails the test instead of hanging it.
constexpr DWORD kWatchdogMs = 10000;

class RecordingCallback : public IRegisteredMessageCallback {
public:
    LRESULT OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        // Only numbers from the registered range are recorded, so any ordinary window traffic
        // cannot disturb the counts. The handling thread is kept for comparison with the poster's
        // thread.
        if (uMsg >= REGISTERED_MESSAGE_FIRST) received.push_back({uMsg, wParam, lParam, GetCurrentThreadId()});
        return 0;
    }
    struct Received {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD dwThread;
    };
    std::vector<Received> received;
};

// A window's messages are dispatched only by a thread that pumps them. The loop waits up to 100 ms
// for input, drains the queue, and rechecks, giving up after kWatchdogMs. The caller's assertions
// then report what arrived.
void PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + kWatchdogMs;
    MSG msg{};
    while (!done() && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// Registering the same name again yields the same number, distinct names yield distinct numbers,
// and every number is in the registered range.
TEST(RegisteredMessagesTest, NumbersMatchThePlatformsRegistration) {
    const RegisteredMessages& messages = GetRegisteredMessages();
    EXPECT_EQ(messages.uDeviceArrival, RegisterWindowMessageW(u"WM_DEVICEARRIVAL_6B835DAF-0D29-4568-9C4D-7E3919215703"));
    EXPECT_EQ(messages.uAecChange, RegisterWindowMessageW(u"WM_AECCHANGE_7D074FFE-F182-4c8a-AB5B-5E1F0F481C0E"));
    EXPECT_EQ(messages.uDirectShowNotify,
              RegisterWindowMessageW(u"DirectShowNotify_87E841EC-AFF0-49fb-A5BB-5363FF45C553"));
    EXPECT_NE(messages.uDeviceArrival, messages.uDeviceRemoval);
    EXPECT_GE(messages.uDeviceListUpdated, REGISTERED_MESSAGE_FIRST);
}

TEST(RegisteredMessageWndTest, PostFromAnotherThreadIsHandledOnTheWindowsThread) {
    RecordingCallback callback;
    CRegisteredMessageWnd wnd(&callback);
    ASSERT_NE(wnd.GetHwnd(), nullptr);
    const UINT uArrival = GetRegisteredMessages().uDeviceArrival;
    BOOL bPosted = FALSE;
    // Post from a thread other than the window's only queues the message; nothing is handled until
    // the test thread pumps.
    std::thread poster([&] { bPosted = wnd.Post(uArrival, 5, 0); });
    poster.join();
    EXPECT_TRUE(bPosted);
    PumpUntil([&] { return !callback.received.empty(); });
    ASSERT_EQ(callback.received.size(), 1u);
    EXPECT_EQ(callback.received[0].uMsg, uArrival);
    EXPECT_EQ(callback.received[0].wParam, 5u);
    // The window was created on the test thread, so its callback runs there and not on the
    // poster's thread.
    EXPECT_EQ(callback.received[0].dwThread, GetCurrentThreadId());
}

TEST(RegisteredMessageWndTest, BroadcastReachesEveryCallbackWindow) {
    RecordingCallback first;
    RecordingCallback second;
    CRegisteredMessageWnd firstWnd(&first);
    CRegisteredMessageWnd secondWnd(&second);
    const UINT uAec = GetRegisteredMessages().uAecChange;
    // A broadcast to HWND_BROADCAST reaches both callback windows, which shows they are windows a
    // broadcast can reach.
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, uAec, 3, 1));
    PumpUntil([&] { return !first.received.empty() && !second.received.empty(); });
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(second.received[0].lParam, 1);
}

// Once the window is destroyed behind the wrapper's back, Post answers FALSE. Destroying the
// wrapper afterwards delivers nothing.
TEST(RegisteredMessageWndTest, PostAfterTheWindowIsGoneIsDroppedQuietly) {
    RecordingCallback callback;
    auto wnd = std::make_unique<CRegisteredMessageWnd>(&callback);
    const HWND hWnd = wnd->GetHwnd();
    DestroyWindow(hWnd);
    EXPECT_FALSE(wnd->Post(GetRegisteredMessages().uDeviceRemoval, 1, 0));
    wnd.reset();
    EXPECT_TRUE(callback.received.empty());
}

TEST(RegisteredMessageWndTest, NoCallbackMeansNoWindow) {
    // With no callback, no window is created, and every Post answers FALSE.
    CRegisteredMessageWnd wnd(nullptr);
    EXPECT_EQ(wnd.GetHwnd(), nullptr);
    EXPECT_FALSE(wnd.Post(GetRegisteredMessages().uDeviceArrival, 1, 0));
}

}  // namespace
