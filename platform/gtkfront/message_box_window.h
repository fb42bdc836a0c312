// One open message box on screen: a GtkMessageDialog that dismisses its
// request when the person answers it.
#pragma once

#include "platform/gtkfront/gtk_include.h"

#include "platform/dialogs/front_end.h"

namespace gtkfront {

class MessageBoxWindow {
public:
    // Shows the box above parent (may be null). The request must outlive
    // this object; the front end deletes it when the box's loop returns.
    MessageBoxWindow(MessageBoxRequest& box, GtkWindow* parent);
    ~MessageBoxWindow();  // destroys the GTK dialog
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

private:
    static void OnResponse(GtkDialog* dialog, gint response, MessageBoxWindow* self);

    MessageBoxRequest& m_box;
    GtkWidget* m_dialog;
};

}  // namespace gtkfront
