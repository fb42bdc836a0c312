// Message boxes: caption and result, the message loop that keeps serving
// posted messages while a box is open, the disabled owner, WM_QUIT, and a
// dismissal from another thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"
#include "platform/dialogs/tests/test_dialogs.h"

using ::testing::ElementsAre;
using namespace test_dialogs;

namespace {

// Records the caption each box was given, then passes the box on to the recording front end
// unchanged.
class CaptureCaption : public RecordingFrontEnd {
public:
    void ShowMessageBox(MessageBoxRequest& box) override {
        caption = box.caption;
        RecordingFrontEnd::ShowMessageBox(box);
    }
    wstring16 caption;
};

class MessageBoxTest : public ::testing::Test {
protected:
    Watchdog watchdog{std::chrono::seconds(10), "message box test"};
    // The application object supplies the name that boxes use as their caption.
    CWinApp app{u"Test Application"};
};

TEST_F(MessageBoxTest, CaptionIsTheApplicationNameAndTheAnswerIsOk) {
    CaptureCaption front;
    EXPECT_EQ(AfxMessageBox(u"Something happened"), IDOK);
    EXPECT_EQ(front.caption, u"Test Application");
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre("Something happened"));
}

TEST_F(MessageBoxTest, WithoutAFrontEndTheBoxIsDismissedAtOnce) {
    // With no front end the box returns IDOK at once, so nothing waits for an answer.
    SetDialogFrontEnd(nullptr);
    EXPECT_EQ(AfxMessageBox(u"Nobody sees this"), IDOK);
}

TEST_F(MessageBoxTest, PostedMessagesAndTimersArriveWhileTheBoxIsOpen) {
    RecordingFrontEnd front;
    // Held boxes stay open until dismissed, while AfxMessageBox keeps serving messages in its own
    // loop.
    front.HoldMessageBoxes(true);
    std::vector<std::string> order;
    front.WhenMessageBox([&](MessageBoxRequest& box) {
        order.push_back("box open");
        front.Post([&] { order.push_back("posted while open"); });
        // The 1 ms timer fires after the posted action, since timers come after posted messages.
        // Its Dismiss is what lets AfxMessageBox return.
        front.Actions().PostAfter(1, [&, box_ptr = &box] {
            order.push_back("timer while open");
            box_ptr->Dismiss();
        });
    });
    AfxMessageBox(u"Wait for me");
    order.push_back("box returned");
    EXPECT_THAT(order, ElementsAre("box open", "posted while open", "timer while open", "box returned"));
    EXPECT_EQ(front.OpenMessageBox(), nullptr);
}

TEST_F(MessageBoxTest, TheActiveDialogIsDisabledWhileItsBoxIsOpen) {
    RecordingFrontEnd front;
    MainDialog main;
    BOOL enabled_during_box = TRUE;
    front.WhenMessageBox([&](MessageBoxRequest&) {
        // The hook runs while the box is open. At that point the owning dialog is disabled and
        // takes no clicks; it is enabled again once the box returns.
        enabled_during_box = main.IsWindowEnabled();
        EXPECT_FALSE(main.ClickControl(kLink));
    });
    front.RunModal(main, [&](CDialog& d) {
        d.ClickControl(kShowBox);
        EXPECT_TRUE(d.IsWindowEnabled());
        d.EndDialog(IDOK);
    });
    EXPECT_FALSE(enabled_during_box);
    EXPECT_THAT(main.log, ElementsAre("init", "box 1", "destroy"));
}

TEST_F(MessageBoxTest, QuitEndsTheBoxAndIsPostedAgain) {
    RecordingFrontEnd front;
    front.HoldMessageBoxes(true);
    // WM_QUIT ends the held box's loop without a dismissal. The quit is posted again with its exit
    // code, so the next GetMessageW returns FALSE with 4.
    front.WhenMessageBox([](MessageBoxRequest&) { PostQuitMessage(4); });
    AfxMessageBox(u"Quit under me");
    EXPECT_EQ(front.OpenMessageBox(), nullptr);
    MSG msg{};
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(MessageBoxTest, DismissFromAnotherThreadWakesTheBox) {
    RecordingFrontEnd front;
    front.HoldMessageBoxes(true);
    std::thread dismisser;
    // Dismiss is called from another thread while the box's loop waits, and the test finishes only
    // if that call wakes the loop. The thread is joined after AfxMessageBox returns.
    front.WhenMessageBox([&](MessageBoxRequest& box) { dismisser = std::thread([&box] { box.Dismiss(); }); });
    AfxMessageBox(u"Answered elsewhere");
    dismisser.join();
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre("Answered elsewhere"));
}

TEST_F(MessageBoxTest, HeldBoxesNestAndAreDismissedTopFirst) {
    RecordingFrontEnd front;
    front.HoldMessageBoxes(true);
    std::vector<std::string> order;
    front.WhenMessageBox([&](MessageBoxRequest&) {
        // The outer hook replaces itself before opening the inner box, so the inner box meets the
        // hook that dismisses it at once. The outer box is dismissed only after the inner one has
        // returned.
        front.WhenMessageBox([&](MessageBoxRequest& inner) {
            EXPECT_EQ(front.OpenMessageBox(), &inner);
            front.DismissMessageBox();
        });
        AfxMessageBox(u"inner");
        order.push_back("inner returned");
        front.DismissMessageBox();
    });
    AfxMessageBox(u"outer");
    order.push_back("outer returned");
    EXPECT_THAT(order, ElementsAre("inner returned", "outer returned"));
    // Texts are recorded in the order the boxes opened, not the order they closed.
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre("outer", "inner"));
}

}  // namespace
