// The GTK window of a dialog: built from the template, following the model,
// and forwarding what a person does.
#include <algorithm>
#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "platform/dialogs/dialog_units.h"

namespace gtkfront::testing {
namespace {

// These control ids are shared by the template and the tests. kAboutCommand is the system-menu
// command the dialog adds in OnInitDialog.
constexpr int kTestButton = 1002;
constexpr int kLink = 1000;
constexpr int kSlider = 1004;
constexpr int kHiddenText = 1005;
constexpr UINT kAboutCommand = 0x10;

// Dialog 500 is 200x110 dialog units and has one control of each kind. The trailing flags start
// kTestButton disabled and kHiddenText hidden, as the state table below expects. "Run && check"
// and "Ready_now" exercise the doubled '&' and the literal '_'.
const DialogTemplate kTemplate{
    500, u"Front end test", 200, 110, u"MS Shell Dlg", 8, true,
    {
        {IDOK, ControlKind::DefPushButton, u"E&xit", 140, 90, 50, 14},
        {kLink, ControlKind::LinkButton, u"&Support page", 10, 70, 100, 14},
        {1001, ControlKind::GroupBox, u"Run && check", 5, 5, 190, 60},
        {kTestButton, ControlKind::PushButton, u"Test &Camera", 20, 20, 80, 14, true},
        {1003, ControlKind::Static, u"Ready_now", 110, 20, 70, 10},
        {kSlider, ControlKind::Trackbar, u"", 20, 40, 80, 14},
        {kHiddenText, ControlKind::Static, u"hidden", 110, 40, 70, 10, false, true},
        {1007, ControlKind::VideoHost, u"", 110, 52, 20, 10},
    }};

// A one-button child used to open a modal dialog above the first.
const DialogTemplate kChildTemplate{
    501, u"Child", 100, 50, u"MS Shell Dlg", 8, true, {{IDOK, ControlKind::DefPushButton, u"OK", 25, 30, 50, 14}}};

// A dialog that records what reaches it and ends itself on request.
class RecordingDialog : public CDialog {
public:
    // Only the main template binds the slider and link members. Every control except IDOK gets a
    // command that records its id, so IDOK keeps the dialog's own OK handling.
    explicit RecordingDialog(const DialogTemplate& dialog_template = kTemplate, CWnd* parent = nullptr)
        : CDialog(dialog_template, parent) {
        if (dialog_template.id == kTemplate.id) {
            BindControl(kSlider, slider);
            BindControl(kLink, link);
        }
        for (const ControlTemplate& control : dialog_template.controls) {
            if (control.id != IDOK) {
                MapCommand(control.id, [this, id = control.id] { commands.push_back(id); });
            }
        }
    }

    // These changes are made before the window exists, so it must pick them up when it is built:
    // the slider gets range 0..10 at position 3, and the About entry joins the system menu.
    BOOL OnInitDialog() override {
        if (Template().id == kTemplate.id) {
            slider.SetRange(0, 10);
            slider.SetPos(3);
            AppendSystemMenuItem(kAboutCommand, u"&About...");
        }
        return TRUE;
    }
    // Records every system command. SC_CLOSE reaches the base handler only when close_allowed is
    // set, which lets a test refuse a close.
    void OnSysCommand(UINT nID, LPARAM lParam) override {
        system_commands.push_back(nID);
        if (nID != SC_CLOSE || close_allowed) {
            CDialog::OnSysCommand(nID, lParam);
        }
    }
    void OnHScroll(UINT, UINT nPos, CSliderCtrl*) override { scroll_positions.push_back(static_cast<int>(nPos)); }

    CSliderCtrl slider;
    CMFCLinkCtrl link;
    std::vector<int> commands;
    std::vector<UINT> system_commands;
    std::vector<int> scroll_positions;
    bool close_allowed = true;
};

using GtkDialogWindowTest = GtkFrontEndTest;

std::string ButtonLabel(GtkWidget* widget) { return gtk_button_get_label(GTK_BUTTON(widget)); }

// Compares each row's widget type, its position in the parent GtkFixed, its size request,
// sensitivity and visibility with the template converted to pixels.
TEST_F(GtkDialogWindowTest, ControlsSitAtTheirConvertedRectanglesWithTemplateState) {
    struct Expected {
        int id;
        GType type;
        bool sensitive;
        bool visible;
    };
    const Expected table[] = {
        {IDOK, GTK_TYPE_BUTTON, true, true},      {kLink, GTK_TYPE_LINK_BUTTON, true, true},
        {1001, GTK_TYPE_FRAME, true, true},       {kTestButton, GTK_TYPE_BUTTON, false, true},
        {1003, GTK_TYPE_LABEL, true, true},       {kSlider, GTK_TYPE_SCALE, true, true},
        {kHiddenText, GTK_TYPE_LABEL, true, false}, {1007, GTK_TYPE_DRAWING_AREA, true, true},
    };
    RecordingDialog dialog;
    WhenShown(dialog, [&](DialogWindow& window) {
        for (const Expected& row : table) {
            SCOPED_TRACE(row.id);
            // Finds the row's template entry; every id in the table exists in kTemplate.
            const ControlTemplate& control = *std::find_if(kTemplate.controls.begin(), kTemplate.controls.end(),
                                                           [&](const ControlTemplate& c) { return c.id == row.id; });
            GtkWidget* widget = window.Widget(row.id);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(widget, row.type));
            gint x = -1, y = -1, width = -1, height = -1;
            gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(widget)), widget, "x", &x, "y", &y, nullptr);
            gtk_widget_get_size_request(widget, &width, &height);
            EXPECT_EQ(x, DialogUnitsToPixelsX(control.x));
            EXPECT_EQ(y, DialogUnitsToPixelsY(control.y));
            EXPECT_EQ(width, DialogUnitsToPixelsX(control.cx));
            EXPECT_EQ(height, DialogUnitsToPixelsY(control.cy));
            EXPECT_EQ(gtk_widget_get_sensitive(widget) != 0, row.sensitive);
            EXPECT_EQ(gtk_widget_get_visible(widget) != 0, row.visible);
        }
        EXPECT_STREQ(gtk_window_get_title(window.Window()), "Front end test");
        EXPECT_TRUE(gtk_widget_has_default(window.Widget(IDOK)));
        // EndDialog called from inside the shown callback makes DoModal return IDOK.
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(GtkDialogWindowTest, AccessKeysBecomeGtkMnemonics) {
    RecordingDialog dialog;
    WhenShown(dialog, [&](DialogWindow& window) {
        // '&x' has become '_x', and the underline flag makes GTK treat it as a mnemonic.
        EXPECT_EQ(ButtonLabel(window.Widget(IDOK)), "E_xit");
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(window.Widget(IDOK))));
        EXPECT_EQ(ButtonLabel(window.Widget(kLink)), "_Support page");
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(window.Widget(kLink))));
        GtkWidget* frame_label = gtk_frame_get_label_widget(GTK_FRAME(window.Widget(1001)));
        // gtk_label_get_text returns the text without mnemonic marks. So '&&' shows as one '&',
        // and the literal '_' in "Ready_now" survives its doubling.
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(frame_label)), "Run & check");
        EXPECT_TRUE(gtk_widget_get_visible(frame_label));
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(window.Widget(1003))), "Ready_now");
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
}

TEST_F(GtkDialogWindowTest, ClickingAButtonReachesTheModelsCommand) {
    struct Case {
        int id;
        INT_PTR result;
        std::vector<int> commands;
    };
    // The default button ends the dialog through OnOK; the link only runs
    // its command (GTK must not open a page itself).
    const Case cases[] = {{IDOK, IDOK, {}}, {kLink, 77, {kLink}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingDialog dialog;
        WhenShown(dialog, [&](DialogWindow& window) {
            // For the link button, clicked leads on to activate-link, which OnActivateLink
            // handles.
            gtk_button_clicked(GTK_BUTTON(window.Widget(c.id)));
            if (c.result != IDOK) {
                dialog.EndDialog(static_cast<int>(c.result));
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.commands, c.commands);
    }
}

TEST_F(GtkDialogWindowTest, WindowFollowsModelChanges) {
    RecordingDialog dialog;
    WhenShown(dialog, [&](DialogWindow& window) {
        CWnd* button = dialog.GetDlgItem(kTestButton);
        // Each model call notifies the front end at once, so the widget checks below need no
        // main-loop turn.
        button->EnableWindow(TRUE);
        button->SetWindowText(u"Test &Speakerphone");
        dialog.GetDlgItem(kHiddenText)->ShowWindow(SW_SHOW);
        dialog.GetDlgItem(1003)->ShowWindow(SW_HIDE);
        dialog.SetWindowText(u"Renamed");
        EXPECT_TRUE(gtk_widget_get_sensitive(window.Widget(kTestButton)));
        EXPECT_EQ(ButtonLabel(window.Widget(kTestButton)), "Test _Speakerphone");
        EXPECT_TRUE(gtk_widget_get_visible(window.Widget(kHiddenText)));
        EXPECT_FALSE(gtk_widget_get_visible(window.Widget(1003)));
        EXPECT_STREQ(gtk_window_get_title(window.Window()), "Renamed");

        // After EnableWindow the button is sensitive, and its click reaches the recorded command.
        gtk_button_clicked(GTK_BUTTON(window.Widget(kTestButton)));
        EXPECT_EQ(dialog.commands, std::vector<int>{kTestButton});
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
}

TEST_F(GtkDialogWindowTest, TrackbarMovesBothWaysWithoutEchoes) {
    RecordingDialog dialog;
    WhenShown(dialog, [&](DialogWindow& window) {
        GtkRange* scale = GTK_RANGE(window.Widget(kSlider));
        EXPECT_EQ(gtk_range_get_value(scale), 3.0);
        EXPECT_EQ(gtk_adjustment_get_upper(gtk_range_get_adjustment(scale)), 10.0);

        // SetPos goes through ControlChanged, and UpdateControl blocks OnScaleMoved, so no scroll
        // is reported back.
        dialog.slider.SetPos(7);  // the program moves it: no WM_HSCROLL
        EXPECT_EQ(gtk_range_get_value(scale), 7.0);
        EXPECT_TRUE(dialog.scroll_positions.empty());

        // gtk_range_set_value emits value-changed, which OnScaleMoved turns into MoveTo(9) and
        // exactly one scroll notification.
        gtk_range_set_value(scale, 9.0);  // a person drags it
        EXPECT_EQ(dialog.slider.GetPos(), 9);
        EXPECT_EQ(dialog.scroll_positions, std::vector<int>{9});
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
}

// The model refuses the first close and the window stays. The second close is allowed and ends the
// dialog with IDCANCEL, after which the front end holds no window for it.
TEST_F(GtkDialogWindowTest, CloseBoxAsksTheModelAndGtkKeepsTheWindow) {
    RecordingDialog dialog;
    dialog.close_allowed = false;
    // gtk_window_close sends delete-event, which OnDeleteEvent turns into SC_CLOSE.
    WhenShown(dialog, [&](DialogWindow& window) { gtk_window_close(window.Window()); });
    // Returns false until the first SC_CLOSE has been recorded, then checks the window and closes
    // it again.
    Eventually([&] {
        if (dialog.system_commands.empty()) {
            return false;
        }
        DialogWindow* window = m_front_end.WindowOf(dialog);
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window->Window())));
            dialog.close_allowed = true;
            gtk_window_close(window->Window());
        }
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.system_commands, (std::vector<UINT>{SC_CLOSE, SC_CLOSE}));
    EXPECT_EQ(m_front_end.WindowOf(dialog), nullptr);
}

TEST_F(GtkDialogWindowTest, SystemMenuEntriesRunSystemCommands) {
    RecordingDialog dialog;
    WhenShown(dialog, [&](DialogWindow& window) {
        ASSERT_NE(window.SystemMenuButton(), nullptr);
        GtkWidget* menu = GTK_WIDGET(gtk_menu_button_get_popup(GTK_MENU_BUTTON(window.SystemMenuButton())));
        // Menu labels are in mnemonic form, so the entry added as "&About..." is found as
        // "_About...".
        GtkMenuItem* about = FindMenuItem(menu, "_About...");
        ASSERT_NE(about, nullptr);
        gtk_menu_item_activate(about);
        EXPECT_EQ(dialog.system_commands, std::vector<UINT>{kAboutCommand});
        // Close ends the dialog through SC_CLOSE, which gives IDCANCEL.
        gtk_menu_item_activate(FindMenuItem(menu, "_Close"));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The child's DoModal runs nested inside the parent's shown callback. While the child is open the
// model disables the parent, and the child window is transient for the parent's.
TEST_F(GtkDialogWindowTest, ModalChildStaysAboveItsDisabledParent) {
    RecordingDialog parent;
    RecordingDialog child(kChildTemplate, &parent);
    bool child_checked = false;
    GtkWindow* parent_window = nullptr;
    WhenShown(parent, [&](DialogWindow& window) {
        parent_window = window.Window();
        // The child's modal loop runs inside this GTK handler.
        EXPECT_EQ(child.DoModal(), IDOK);
        EXPECT_TRUE(child_checked);
        // Once the child has closed, the parent is enabled again.
        EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(parent_window)));
        parent.EndDialog(IDOK);
    });
    WhenShown(child, [&](DialogWindow& window) {
        // WindowBelow picks the parent as its owner, because it is the dialog opened just before
        // the child.
        EXPECT_EQ(gtk_window_get_transient_for(window.Window()), parent_window);
        EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(parent_window)));
        child_checked = true;
        // Clicking the child's default button ends the child with IDOK, which ends the nested loop
        // above.
        gtk_button_clicked(GTK_BUTTON(window.Widget(IDOK)));
    });
    EXPECT_EQ(parent.DoModal(), IDOK);
}

}  // namespace
}  // namespace gtkfront::testing
