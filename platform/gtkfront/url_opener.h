// Opens a web address with the desktop's opener for a link button.
#pragma once

#include "platform/gtkfront/gtk_include.h"

#include <string>

namespace gtkfront {

// Tries GTK's URI launcher, then "xdg-open" when it is on the PATH. A
// failure is reported as one line on stderr, never as a window, so a person
// is not interrupted for a page that did not open. parent may be null.
void OpenUrlOnDesktop(const std::string& url, GtkWindow* parent);

}  // namespace gtkfront
