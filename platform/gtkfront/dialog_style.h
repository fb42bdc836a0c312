// The look of dialog windows: the compact metrics of the 8-point dialog
// font the templates were laid out for, so controls fit their rectangles.
#pragma once

#include "platform/gtkfront/gtk_include.h"

namespace gtkfront {

// Registers the style sheet with the default screen; later calls do nothing.
void InstallDialogStyle();
// Style classes that the sheet applies to: a dialog's top-level window and
// the GtkFixed that holds its controls.
void MarkAsDialogWindow(GtkWidget* window);
void MarkAsDialogBody(GtkWidget* body);

}  // namespace gtkfront
