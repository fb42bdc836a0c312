#include "checkup/window_session.h"

#include <cstdlib>

#include "platform/gtkfront/gtk_front_end.h"
#include "sim/window/simulated_devices_window.h"

std::optional<int> TryRunWindowSession(CWinApp& app, int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return std::nullopt;
    GtkFrontEnd frontEnd;
    if (!frontEnd.Init()) return std::nullopt;
    // The person steers the simulated machine from a window of its own.
    sim::window::ShowSimulatedDevicesWindow();
    const int nExitCode = app.Run(argc, argv);
    return nExitCode;
}
