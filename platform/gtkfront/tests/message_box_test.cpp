// Message boxes as GTK message dialogs, answered without gtk_dialog_run.
#include "gtk_test_support.h"

namespace gtkfront::testing {
namespace {

using GtkMessageBoxTest = GtkFrontEndTest;

// A one-button dialog that serves as the message box's owner window.
const DialogTemplate kOwnerTemplate{
    510, u"Owner", 100, 50, u"MS Shell Dlg", 8, true, {{IDOK, ControlKind::DefPushButton, u"OK", 25, 30, 50, 14}}};

// Presses OK on the message box once it shows, after check has looked at it.
void AnswerMessageBox(std::function<void(GtkMessageDialog*)> check) {
    // Polls until a visible message dialog exists. check runs before the response, so it sees the
    // box while it is shown; returning true stops the polling.
    Eventually([check = std::move(check)] {
        GtkMessageDialog* box = FindMessageDialog();
        if (box != nullptr) {
            check(box);
            // Emitting the response answers the box without gtk_dialog_run, and the tests expect
            // AfxMessageBox to return IDOK for it.
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        }
        return box != nullptr;
    });
}

std::string PrimaryText(GtkMessageDialog* box) {
    gchar* text = nullptr;
    // The text property comes back as a newly allocated copy, which is freed after it is copied; a
    // null text becomes an empty string.
    g_object_get(box, "text", &text, nullptr);
    std::string copy = text != nullptr ? text : "";
    g_free(text);
    return copy;
}

TEST_F(GtkMessageBoxTest, AnsweringTheBoxEndsAfxMessageBox) {
    CWinApp app(u"Box test application");
    bool seen = false;
    AnswerMessageBox([&](GtkMessageDialog* box) {
        seen = true;
        // The expected primary text keeps the ampersand exactly as it was passed.
        EXPECT_EQ(PrimaryText(box), "Something to say & more");
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Box test application");
    });
    EXPECT_EQ(AfxMessageBox(u"Something to say & more"), IDOK);
    EXPECT_TRUE(seen);
    // Once AfxMessageBox has returned, no visible message dialog may remain.
    EXPECT_EQ(FindMessageDialog(), nullptr);
}

TEST_F(GtkMessageBoxTest, BoxStaysAboveTheDisabledActiveDialog) {
    CDialog owner(kOwnerTemplate);
    // The box is raised from inside the owner's modal loop, so AfxMessageBox runs nested within
    // DoModal.
    WhenShown(owner, [&](DialogWindow& window) {
        GtkWindow* owner_window = window.Window();
        AnswerMessageBox([&](GtkMessageDialog* box) {
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), owner_window);
            // The owner is insensitive while the box is up and must be sensitive again after the
            // box closes.
            EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(owner_window)));
        });
        EXPECT_EQ(AfxMessageBox(u"Over the owner"), IDOK);
        EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(owner_window)));
        owner.EndDialog(IDOK);
    });
    EXPECT_EQ(owner.DoModal(), IDOK);
}

}  // namespace
}  // namespace gtkfront::testing
