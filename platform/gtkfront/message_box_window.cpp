#include "platform/gtkfront/message_box_window.h"

namespace gtkfront {

MessageBoxWindow::MessageBoxWindow(MessageBoxRequest& box, GtkWindow* parent) : m_box(box) {
    // Not GTK-modal: the model disables the dialog below, and a GTK grab
    // would also lock out the "Simulated devices" window. The box's own
    // message loop waits for the answer; gtk_dialog_run would bypass it.
    m_dialog = gtk_message_dialog_new(parent, GtkDialogFlags{}, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                                      to_utf8(box.text).c_str());
    gtk_window_set_title(GTK_WINDOW(m_dialog), to_utf8(box.caption).c_str());
    gtk_window_set_position(GTK_WINDOW(m_dialog), parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT
                                                                    : GTK_WIN_POS_CENTER);
    g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), this);
    gtk_window_present(GTK_WINDOW(m_dialog));
}

MessageBoxWindow::~MessageBoxWindow() {
    g_signal_handlers_disconnect_by_data(m_dialog, this);
    gtk_widget_destroy(m_dialog);
}

void MessageBoxWindow::OnResponse(GtkDialog* dialog, gint, MessageBoxWindow* self) {
    // OK, Escape and the close box all answer the box. It disappears now;
    // the object goes when the box's loop has returned.
    gtk_widget_hide(GTK_WIDGET(dialog));
    self->m_box.Dismiss();
}

}  // namespace gtkfront
