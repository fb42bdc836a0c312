// The "Simulated devices" window: part of the simulated machine's face for
// people. It lists the machine's devices and plugs, unplugs, sleeps and
// resumes through the machine's command language, so it can do nothing a
// script could not.
#pragma once

#include "platform/gtkfront/gtk_include.h"

#include <functional>
#include <string>

namespace sim::window {

// Runs one command line and returns what it printed (see sim::RunCommand).
using SimCommandRunner = std::function<bool(const std::string& line, std::string* output)>;

// Shows the window driven by run, or raises the one already open (keeping
// its runner). Call on the user-interface thread after GTK is initialised.
// Returns the window, or null without a display. The window is not modal and
// stays usable while dialogs are open; closing it destroys it.
GtkWindow* ShowSimulatedDevicesWindow(SimCommandRunner run);

// Shows (or raises) the window on the simulated machine. Does nothing when
// GTK has no display. The program calls it at start in window mode.
void ShowSimulatedDevicesWindow();

}  // namespace sim::window
