// The hidden "RKDMClientWnd" window: one class for every owner, device and
// power messages routed to the owner's handlers, and the end of a session.
#include <gtest/gtest.h>

#include <vector>

#include "devhub/support/pnp_wnd.h"
#include "platform/devnotify/dbt.h"
#include "platform/loader/loader.h"
#include "platform/windows/winuser.h"

namespace {

// Records each routed message and returns distinct values. This shows that SendMessage hands back
// exactly what the owner's handler returned.
class RecordingWnd : public CPnPWnd {
public:
    // Destroying the window here, while the object is still whole, means no message can reach the
    // overrides of a partly destroyed object.
    ~RecordingWnd() override { Destroy(); }
    LRESULT OnDeviceChange(UINT uMsg, WPARAM wParam, LPARAM) override {
        seen.push_back({uMsg, wParam});
        return 0x1234;
    }
    LRESULT OnPowerBroadcast(UINT uMsg, WPARAM wParam, LPARAM) override {
        seen.push_back({uMsg, wParam});
        return 0x5678;
    }
    struct Seen {
        UINT uMsg;
        WPARAM wParam;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

// Overrides no handler, so its windows show what the base class answers.
class PlainWnd : public CPnPWnd {
public:
    ~PlainWnd() override { Destroy(); }
};

TEST(PnPWndTest, DeviceAndPowerMessagesReachTheOwnersHandlers) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(GetModuleHandleW(nullptr)));
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), 0x1234);
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0x5678);
    EXPECT_EQ(wnd.seen, (std::vector<RecordingWnd::Seen>{{WM_DEVICECHANGE, DBT_DEVICEARRIVAL},
                                                          {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND}}));
}

// The base answers TRUE to everything, including PBT_APMQUERYSUSPEND, where TRUE grants the
// suspend request.
TEST(PnPWndTest, BaseHandlersAnswerTrue) {
    PlainWnd wnd;
    ASSERT_TRUE(wnd.Create(GetModuleHandleW(nullptr)));
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), TRUE);
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
}

// Both owners share the one registered class, and GetClassInfoW confirms it is registered under
// kPnPWndClassName. A message sent to the second window never reaches the first owner, so routing
// is per window, not per class.
TEST(PnPWndTest, SecondOwnerGetsItsOwnWindowOfTheSameClass) {
    RecordingWnd first;
    RecordingWnd second;
    ASSERT_TRUE(first.Create(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(second.Create(GetModuleHandleW(nullptr)));
    EXPECT_NE(first.GetHwnd(), second.GetHwnd());
    WNDCLASSW wc{};
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), kPnPWndClassName, &wc));
    SendMessageW(second.GetHwnd(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ(second.seen.size(), 1u);
}

// The window is never shown, and its title is the class name; 32 characters leave room for that
// name.
TEST(PnPWndTest, WindowIsHiddenAndTitledAfterItsClass) {
    PlainWnd wnd;
    ASSERT_TRUE(wnd.Create(GetModuleHandleW(nullptr)));
    EXPECT_FALSE(IsWindowVisible(wnd.GetHwnd()));
    WCHAR title[32] = {};
    GetWindowTextW(wnd.GetHwnd(), title, 32);
    EXPECT_EQ(std::u16string(title), std::u16string(kPnPWndClassName));
}

TEST(PnPWndTest, EndOfSessionDestroysTheWindowAndTheOwnerForgetsIt) {
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(GetModuleHandleW(nullptr)));
    const HWND hWnd = wnd.GetHwnd();
    // wParam FALSE means the session is not ending, so the window must survive.
    EXPECT_EQ(SendMessageW(hWnd, WM_ENDSESSION, FALSE, 0), 0);
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_EQ(SendMessageW(hWnd, WM_ENDSESSION, TRUE, 0), 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(wnd.GetHwnd(), nullptr);
    // Destroy still answers TRUE once the window is already gone, so the destructor's later call
    // is harmless.
    EXPECT_TRUE(wnd.Destroy());
}

TEST(PnPWndTest, DestroyRemovesTheWindow) {
    PlainWnd wnd;
    ASSERT_TRUE(wnd.Create(GetModuleHandleW(nullptr)));
    const HWND hWnd = wnd.GetHwnd();
    EXPECT_TRUE(wnd.Destroy());
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(wnd.GetHwnd(), nullptr);
}

}  // namespace
