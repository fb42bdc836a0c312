// GTK and our message queue sharing the user-interface thread.
#include "gtk_test_support.h"

#include <atomic>
#include <thread>

namespace gtkfront::testing {
namespace {

using GtkWaitHookTest = GtkFrontEndTest;

constexpr UINT kFromWorker = WM_APP + 1;
constexpr UINT_PTR kTimer = 7;

const DialogTemplate kTemplate{
    520, u"Waiting", 100, 50, u"MS Shell Dlg", 8, true, {{IDOK, ControlKind::DefPushButton, u"OK", 25, 30, 50, 14}}};

class WaitingDialog : public CDialog {
public:
    WaitingDialog() : CDialog(kTemplate) {
        MapMessage(kFromWorker, [this](WPARAM wParam, LPARAM) {
            served_on = std::this_thread::get_id();
            EndDialog(static_cast<int>(wParam));
            return LRESULT{0};
        });
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        EndDialog(static_cast<int>(id));
    }
    std::thread::id served_on;
};

TEST_F(GtkWaitHookTest, MessagePostedFromAnotherThreadIsServedWhileGtkRuns) {
    WaitingDialog dialog;
    std::thread worker;
    // The step runs from the GLib main context, so GTK is being served
    // inside the dialog's modal loop when the worker posts.
    WhenShown(dialog, [&](DialogWindow&) {
        const HWND hwnd = dialog.GetSafeHwnd();
        worker = std::thread([hwnd] { PostMessageW(hwnd, kFromWorker, 41, 0); });
    });
    EXPECT_EQ(dialog.DoModal(), 41);
    worker.join();
    EXPECT_EQ(dialog.served_on, std::this_thread::get_id());
}

TEST_F(GtkWaitHookTest, TimerIsServedWhileGtkRuns) {
    WaitingDialog dialog;
    WhenShown(dialog, [&](DialogWindow&) { dialog.SetTimer(kTimer, 20); });
    EXPECT_EQ(dialog.DoModal(), static_cast<INT_PTR>(kTimer));
}

TEST_F(GtkWaitHookTest, WakeFromAnotherThreadEndsAnEndlessWait) {
    m_front_end.Wait(0);  // takes the wake-up that installing the hook left
    // The waker starts from inside the wait, so the wait must last until it
    // has woken it.
    std::atomic<bool> woken{false};
    std::thread waker;
    Eventually([&] {
        waker = std::thread([&] {
            woken = true;
            m_front_end.Wake();
        });
        return true;
    });
    m_front_end.Wait(-1);
    EXPECT_TRUE(woken) << "the wait returned before it was woken";
    while (!woken) {  // a failed wait still lets the waker run before leaving
        m_front_end.Wait(-1);
    }
    waker.join();
}

TEST_F(GtkWaitHookTest, GtkSourcesRunDuringAWait) {
    bool ran = false;
    Eventually([&] {
        ran = true;
        m_front_end.Wake();
        return true;
    });
    // A wait may also return early (installing the hook wakes it once); a
    // caller looks at its state and waits again, as the message queue does.
    while (!ran) {
        m_front_end.Wait(-1);
    }
}

TEST_F(GtkWaitHookTest, WaitWithATimeoutReturnsWithoutAWake) {
    m_front_end.Wait(10);
    m_front_end.Wait(0);
}

TEST_F(GtkWaitHookTest, NestedWaitTakingTheWakeDoesNotStrandTheOuterWait) {
    // A GTK handler that runs a modal loop of its own takes the wake-up meant
    // for the loop below; the outer wait must still return.
    bool nested_returned = false;
    Eventually([&] {
        m_front_end.Wake();
        m_front_end.Wait(-1);
        nested_returned = true;
        return true;
    });
    while (!nested_returned) {
        m_front_end.Wait(-1);
    }
}

}  // namespace
}  // namespace gtkfront::testing
