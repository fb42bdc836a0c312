// One dialog's top-level GTK window: widgets built from the dialog's
// template at their converted positions, kept in step with the model, and
// what a person does there forwarded to the model.
#pragma once

#include "platform/gtkfront/gtk_include.h"

#include <map>

#include "platform/dialogs/afxdialogs.h"

namespace gtkfront {

class DialogWindow {
public:
    // Builds and shows the window; with a parent it stays above it.
    DialogWindow(CDialog& dialog, GtkWindow* parent);
    ~DialogWindow();  // destroys the GTK window
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    GtkWindow* Window() const { return m_window; }
    // The widget of control id, null when the template has no such control.
    GtkWidget* Widget(int id) const;
    // The system-menu button in the title bar, null without a system menu.
    GtkWidget* SystemMenuButton() const { return m_menu_button; }

    // Follows the model's state of control id, or with 0 of the dialog (its
    // caption, enabled state and system menu). The model disables a dialog
    // while a modal child or a message box is open above it.
    void Update(int id);

private:
    void BuildTitleBar();
    void BuildSystemMenu();
    void AddControl(GtkFixed* body, const ControlTemplate& control);
    void ConnectControl(GtkWidget* widget, ControlKind kind);
    void UpdateDialog();
    void UpdateControl(int id);

    static void OnClicked(GtkButton* button, DialogWindow* self);
    static gboolean OnActivateLink(GtkLinkButton* link, DialogWindow* self);
    static void OnScaleMoved(GtkRange* range, DialogWindow* self);
    static void OnSystemMenuItem(GtkMenuItem* item, DialogWindow* self);
    static gboolean OnDeleteEvent(GtkWidget* window, GdkEvent* event, DialogWindow* self);
    static gboolean OnDrawVideo(GtkWidget* area, cairo_t* cr, DialogWindow* self);
    static gboolean OnVideoTick(GtkWidget* area, GdkFrameClock* clock, gpointer self);
    // The control window of a widget's control, null when it has none.
    HWND ControlWindow(GtkWidget* widget) const;

    CDialog& m_dialog;
    GtkWindow* m_window = nullptr;
    GtkWidget* m_menu_button = nullptr;
    std::map<int, GtkWidget*> m_widgets;
    std::map<GtkWidget*, guint> m_video_ticks;       // per video host: its tick callback
    std::map<GtkWidget*, ULONGLONG> m_video_shown;   // per video host: the picture count drawn
    size_t m_menu_items_shown = 0;
};

}  // namespace gtkfront
