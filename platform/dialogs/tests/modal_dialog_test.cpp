// The modal loop: results, life cycle order, nesting with a disabled parent,
// ending from outside, WM_QUIT, timers and registered messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"
#include "platform/dialogs/tests/test_dialogs.h"

using ::testing::ElementsAre;
using namespace test_dialogs;

namespace {

// The watchdog is the first member, so it outlives the dialog and front end and also covers their
// teardown.
class ModalDialogTest : public ::testing::Test {
protected:
    Watchdog watchdog{std::chrono::seconds(10), "modal dialog test"};
    RecordingFrontEnd front;
    MainDialog main;
};

// Each case holds the action run inside the loop, the DoModal result it should give, and the log
// entry just before the final "destroy".
struct EndCase {
    const char* name;
    std::function<void(CDialog&)> act;
    INT_PTR result;
    const char* handler;
};

TEST_F(ModalDialogTest, EachWayOfEndingGivesItsResult) {
    // SC_CLOSE with low bits added still closes with IDCANCEL. EndDialog(42) calls no handler, so
    // "init" stays the entry before "destroy".
    const EndCase cases[] = {
        {"OK button", [](CDialog& d) { d.ClickControl(IDOK); }, IDOK, "ok"},
        {"close box", [](CDialog& d) { d.SystemCommand(SC_CLOSE); }, IDCANCEL, "cancel"},
        {"close box, low bits set", [](CDialog& d) { d.SystemCommand(SC_CLOSE | 2); }, IDCANCEL, "cancel"},
        {"WM_CLOSE", [](CDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL, "cancel"},
        {"EndDialog", [](CDialog& d) { d.EndDialog(42); }, 42, "init"},
    };
    for (const EndCase& c : cases) {
        main.log.clear();
        EXPECT_EQ(front.RunModal(main, c.act), c.result) << c.name;
        // at(size - 2) is the entry just before the final "destroy".
        EXPECT_EQ(main.log.at(main.log.size() - 2), c.handler) << c.name;
    }
}

TEST_F(ModalDialogTest, LifeCycleRunsInOrderAndTheWindowGoes) {
    HWND during = nullptr;
    HWND control_during = nullptr;
    front.RunModal(main, [&](CDialog& d) {
        during = d.GetSafeHwnd();
        control_during = main.open_child.GetSafeHwnd();
        EXPECT_EQ(GetDlgCtrlID(control_during), kOpenChild);
        EXPECT_EQ(GetParent(control_during), during);
        // ActiveDialog points at this dialog while its loop runs, and is null again after the loop
        // ends.
        main.log.push_back("script, active " + std::to_string(CDialog::ActiveDialog() == &main));
        d.EndDialog(IDOK);
    });
    EXPECT_THAT(main.log, ElementsAre("init", "script, active 1", "destroy"));
    EXPECT_THAT(front.Trace(), ElementsAre("shown 500", "closed 500"));
    ASSERT_NE(during, nullptr);
    // On return both the dialog window and its control windows are destroyed, and the wrappers
    // have dropped their handles.
    EXPECT_FALSE(IsWindow(during));
    EXPECT_FALSE(IsWindow(control_during));
    EXPECT_EQ(main.GetSafeHwnd(), nullptr);
    EXPECT_EQ(main.open_child.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CDialog::ActiveDialog(), nullptr);
}

TEST_F(ModalDialogTest, EndDialogDuringInitialisationSkipsTheLoop) {
    struct EndsAtOnce : CDialog {
        EndsAtOnce() : CDialog(ChildTemplate()) {}
        BOOL OnInitDialog() override {
            // EndDialog inside OnInitDialog makes DoModal return 7 without the loop running or the
            // front end being told of a showing, so the trace stays empty.
            EndDialog(7);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(front.Trace().empty());
}

TEST_F(ModalDialogTest, ChildDisablesItsParentUntilItEnds) {
    BOOL parent_enabled_during_child = TRUE;
    front.WhenShown(kChildId, [&](CDialog& child) {
        parent_enabled_during_child = main.IsWindowEnabled();
        // The parent is disabled while the child runs, so a click on it is not delivered and
        // ClickControl returns false.
        EXPECT_FALSE(main.ClickControl(IDOK)) << "a disabled dialog takes no clicks";
        EXPECT_EQ(front.ActiveDialog(), &child);
        child.ClickControl(IDOK);
    });
    BOOL parent_enabled_after = FALSE;
    front.RunModal(main, [&](CDialog& d) {
        d.ClickControl(kOpenChild);
        parent_enabled_after = main.IsWindowEnabled();
        d.ClickControl(IDOK);
    });
    EXPECT_FALSE(parent_enabled_during_child);
    EXPECT_TRUE(parent_enabled_after);
    EXPECT_THAT(main.log, ElementsAre("init", "child 1", "ok", "destroy"));
    // Showings nest: the child is shown after its parent and closed before it.
    EXPECT_THAT(front.Trace(), ElementsAre("shown 500", "shown 600", "closed 600", "closed 500"));
}

TEST_F(ModalDialogTest, ParentEndedWhileChildRunsEndsAfterTheChild) {
    front.WhenShown(kChildId, [&](CDialog& child) {
        // Ending the parent while its child's loop runs only marks it. The parent's loop keeps
        // going until the child returns 5, then ends with 9, and no ok handler runs.
        main.EndDialog(9);  // as a device removal handler would, from outside
        EXPECT_TRUE(main.IsModalRunning());
        child.EndDialog(5);
    });
    EXPECT_EQ(front.RunModal(main, [](CDialog& d) { d.ClickControl(kOpenChild); }), 9);
    EXPECT_THAT(main.log, ElementsAre("init", "child 5", "destroy"));
}

TEST_F(ModalDialogTest, ChildEndedFromAPostedMessageOfTheParent) {
    const UINT removed = RegisterWindowMessageW(u"TestDialogs_DeviceRemoved");
    // The parent's handler runs inside the child's loop although the parent
    // is disabled: posted messages still reach it.
    struct Parent : MainDialog {
        explicit Parent(UINT message) {
            MapMessage(message, [this](WPARAM, LPARAM) {
                child.EndDialog(1);
                return LRESULT{0};
            });
        }
    } parent(removed);
    // Posted from the child's hook, the message reaches the disabled parent while the child's loop
    // runs, and ends the child with 1.
    front.WhenShown(kChildId, [&](CDialog&) { parent.PostMessage(removed); });
    front.RunModal(parent, [](CDialog& d) {
        d.ClickControl(kOpenChild);
        d.EndDialog(IDOK);
    });
    EXPECT_THAT(parent.log, ElementsAre("init", "child 1", "destroy"));
}

TEST_F(ModalDialogTest, QuitInsideNestedLoopsEndsEveryLoopAndIsPostedAgain) {
    // WM_QUIT ends the child with -1, then the parent with -1, and is posted again so that a loop
    // outside both sees exit code 3.
    front.WhenShown(kChildId, [](CDialog&) { PostQuitMessage(3); });
    EXPECT_EQ(front.RunModal(main, [](CDialog& d) { d.ClickControl(kOpenChild); }), -1);
    EXPECT_THAT(main.log, ElementsAre("init", "child -1", "destroy"));
    MSG msg{};
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ModalDialogTest, TimerTicksReachOnTimerUntilKilled) {
    struct Ticking : CDialog {
        Ticking() : CDialog(ChildTemplate()) {}
        int ticks = 0;
        BOOL OnInitDialog() override {
            // Timer 77 ticks every 1 ms and keeps arriving until the third tick, which kills it
            // and ends the dialog.
            SetTimer(77, 1);
            return TRUE;
        }
        void OnTimer(UINT_PTR id) override {
            if (id == 77 && ++ticks == 3) {
                KillTimer(77);
                EndDialog(IDOK);
            }
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ticks, 3);
}

TEST_F(ModalDialogTest, RegisteredMessagePostedFromAnotherThreadReachesItsHandler) {
    const UINT added = RegisterWindowMessageW(u"TestDialogs_DeviceAdded");
    struct Listening : CDialog {
        explicit Listening(UINT message) : CDialog(ChildTemplate()) {
            MapMessage(message, [this](WPARAM wParam, LPARAM lParam) {
                // wParam 40 plus lParam 2 gives the result 42, so both values crossed from the
                // posting thread intact.
                EndDialog(static_cast<int>(wParam + static_cast<WPARAM>(lParam)));
                return LRESULT{0};
            });
        }
    } dialog(added);
    std::thread poster;
    // The thread posts once the dialog is shown. It is joined only after DoModal returns, so d
    // outlives the post.
    front.WhenShown(kChildId, [&](CDialog& d) { poster = std::thread([&d, added] { d.PostMessage(added, 40, 2); }); });
    EXPECT_EQ(dialog.DoModal(), 42);
    poster.join();
}

TEST_F(ModalDialogTest, EveryShowingStartsFromTheTemplate) {
    // Text and enabled state changed in one showing are back to the template values in the next,
    // and the system menu still has one item rather than one more per showing.
    for (int showing = 0; showing < 2; ++showing) {
        front.RunModal(main, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItem(kOpenChild)->GetWindowText(), u"Open &Child");
            EXPECT_FALSE(d.GetDlgItem(kLocked)->IsWindowEnabled());
            EXPECT_EQ(d.SystemMenuItems().size(), 1u);
            d.GetDlgItem(kOpenChild)->SetWindowText(u"Changed");
            d.GetDlgItem(kLocked)->EnableWindow(TRUE);
            d.EndDialog(IDOK);
        });
    }
}

TEST_F(ModalDialogTest, ASecondDoModalWhileOpenFails) {
    INT_PTR again = 0;
    front.RunModal(main, [&](CDialog& d) {
        // A second DoModal on a dialog that is already running returns -1 at once, and the running
        // loop then ends normally with IDOK.
        again = d.DoModal();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(again, -1);
}

}  // namespace
