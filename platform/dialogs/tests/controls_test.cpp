// Controls: lookup by ID, clicks (and the clicks a real window ignores), the
// link button, the trackbar and the front-end notifications of setters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"
#include "platform/dialogs/tests/test_dialogs.h"

using ::testing::ElementsAre;
using namespace test_dialogs;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // Runs the script inside the main dialog's loop, then ends the dialog.
    void WithMainOpen(const std::function<void(CDialog&)>& script) {
        // The script runs inside the dialog's modal loop. EndDialog(IDOK) afterwards closes the
        // dialog so RunModal returns even if the script never ended it.
        front.RunModal(main, [&](CDialog& d) {
            script(d);
            d.EndDialog(IDOK);
        });
    }

    // Members are built in order and destroyed in reverse, so the watchdog starts first and ends
    // last. A hang in the test body or in tearing down the dialog and front end aborts after 10
    // seconds.
    Watchdog watchdog{std::chrono::seconds(10), "controls test"};
    RecordingFrontEnd front;
    MainDialog main;
};

TEST_F(ControlsTest, BoundControlsAreTheMembersOthersBelongToTheDialog) {
    WithMainOpen([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(kOpenChild), &main.open_child);
        EXPECT_EQ(d.GetDlgItem(kLink), &main.link);
        CWnd* group = d.GetDlgItem(kGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetWindowText(), u"Run Tests");
        // Controls are real child windows: the raw Win32 lookup on the dialog's handle gives the
        // same handle as the wrapper.
        EXPECT_EQ(::GetDlgItem(d.GetSafeHwnd(), kGroup), group->GetSafeHwnd());
        EXPECT_EQ(d.GetDlgItem(4242), nullptr);
        EXPECT_EQ(d.Controls().size(), MainTemplate().controls.size());
        EXPECT_EQ(d.KindOf(kLink), ControlKind::LinkButton);
        EXPECT_FALSE(d.GetDlgItem(kStatus)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(kGroup)->IsWindowVisible());
    });
    // Once RunModal has returned, the window is gone, so even a control from the template is not
    // found.
    EXPECT_EQ(main.GetDlgItem(kGroup), nullptr) << "no controls without a window";
}

TEST_F(ControlsTest, ClicksReachTheCommandOnlyWhereARealWindowWouldTakeThem) {
    struct ClickCase {
        const char* name;
        int id;
        bool enable_first;
        bool delivered;
        std::vector<std::string> log;
    };
    // Each case gives the log the handlers leave before the script pushes "after". A click that is
    // not delivered leaves only "init".
    const ClickCase cases[] = {
        {"enabled button", kLink, false, true, {"init", "link command"}},
        {"disabled button", kLocked, false, false, {"init"}},
        {"button enabled at run time", kLocked, true, true, {"init", "locked command"}},
        {"unknown control", 4242, false, false, {"init"}},
    };
    for (const ClickCase& c : cases) {
        main.log.clear();
        WithMainOpen([&](CDialog& d) {
            if (c.enable_first) {
                d.GetDlgItem(c.id)->EnableWindow(TRUE);
            }
            EXPECT_EQ(d.ClickControl(c.id), c.delivered) << c.name;
            main.log.push_back("after");
        });
        std::vector<std::string> expected = c.log;
        // The script's "after" and the "destroy" from teardown end every expected log. A delivered
        // command therefore ran synchronously inside ClickControl, before "after".
        expected.insert(expected.end(), {"after", "destroy"});
        EXPECT_EQ(main.log, expected) << c.name;
    }
}

TEST_F(ControlsTest, LinkClickOpensItsUrlAndSendsTheCommand) {
    WithMainOpen([](CDialog& d) { d.ClickControl(kLink); });
    EXPECT_THAT(front.OpenedUrls(), ElementsAre("https://example.com/support"));
    EXPECT_THAT(main.log, ElementsAre("init", "link command", "destroy"));
}

TEST_F(ControlsTest, SliderMoveIsClampedAndReportedAsHScroll) {
    // WhenShown hooks the child dialog when it opens inside the main dialog's loop. Ending the
    // child here returns control to the ClickControl that opened it.
    front.WhenShown(kChildId, [](CDialog& d) {
        auto* slider = dynamic_cast<CSliderCtrl*>(d.GetDlgItem(kSlider));
        EXPECT_EQ(slider->GetPos(), 3);
        // Moves are clamped and each one is logged as an hscroll line with the new position. 7
        // stays 7, 25 becomes 10, and -4 becomes 0, which GetPos then reports.
        slider->MoveTo(7);
        slider->MoveTo(25);
        slider->MoveTo(-4);
        EXPECT_EQ(slider->GetPos(), 0);
        d.EndDialog(IDOK);
    });
    WithMainOpen([](CDialog& d) { d.ClickControl(kOpenChild); });
    EXPECT_THAT(main.child.log, ElementsAre("init", "hscroll 4 7 slider", "hscroll 4 10 slider",
                                            "hscroll 4 0 slider", "destroy"));
}

TEST_F(ControlsTest, SliderStateLivesInItsWindowAndStartsFreshEachShowing) {
    struct Plain : CDialog {
        Plain() : CDialog(ChildTemplate()) {}
    } plain;
    front.RunModal(plain, [](CDialog& d) {
        auto& slider = *dynamic_cast<CSliderCtrl*>(d.GetDlgItem(kSlider));
        slider.SetRange(-5, 5);
        // With the range -5..5, SetPos(99) clamps to 5. The window's own TBM_GETPOS reply agrees
        // with the wrapper, so the state is held by the control window.
        slider.SetPos(99);
        EXPECT_EQ(slider.GetPos(), 5);
        EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 5) << "the window answers the same";
        EXPECT_EQ(slider.GetRangeMin(), -5);
        d.EndDialog(IDOK);
    });
    // The second showing of the same object starts again at position 0 with range 0..100, so
    // nothing set in the first showing carries over.
    front.RunModal(plain, [](CDialog& d) {
        auto& slider = *dynamic_cast<CSliderCtrl*>(d.GetDlgItem(kSlider));
        EXPECT_EQ(slider.GetPos(), 0);
        EXPECT_EQ(slider.GetRangeMin(), 0);
        EXPECT_EQ(slider.GetRangeMax(), 100);
        d.EndDialog(IDOK);
    });
}

TEST_F(ControlsTest, SettersTellTheFrontEnd) {
    front.RecordControlChanges(true);
    WithMainOpen([&](CDialog& d) {
        // The trace is cleared after the dialog is open, so only the setters below appear at its
        // start.
        front.ClearTrace();
        main.open_child.SetWindowText(u"Other");
        main.open_child.EnableWindow(FALSE);
        d.GetDlgItem(kStatus)->ShowWindow(SW_SHOW);
        d.SetWindowText(u"New caption");
        EXPECT_EQ(d.GetWindowText(), u"New caption");
    });
    const std::vector<std::string> trace = front.Trace();
    // Only the first four entries are checked. Each reports the dialog ID 500 and the changed
    // control's ID; the caption change of the dialog itself shows as 0. Showing a hidden control
    // reports like the text and enable changes.
    EXPECT_THAT(std::vector<std::string>(trace.begin(), trace.begin() + 4),
                ElementsAre("changed 500 1003", "changed 500 1003", "changed 500 1006", "changed 500 0"));
}

TEST(DialogUnits, ConvertWithTheShellFontBaseUnits) {
    EXPECT_EQ(DialogUnitsToPixelsX(301), 451);
    EXPECT_EQ(DialogUnitsToPixelsY(200), 325);
    EXPECT_EQ(DialogUnitsToPixelsX(0), 0);
}

}  // namespace
