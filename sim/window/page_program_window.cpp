/*
 * When enabled, shows a small window for each started program. An observer on program starts
 * copies the start parameters to the heap and queues ShowOne on the GTK main loop, which is the
 * only place widgets are built. ShowOne builds the label text with Describe, shows a top-level
 * window and frees the copied parameters. Describe picks the camera whose vid and pid match the
 * parameters and prints its pan, tilt, zoom and image settings from the machine's state. A static
 * flag means only the first successful call to ShowPageProgramWindows registers the observer.
 */
#include "sim/window/page_program_window.h"

#include "platform/gtkfront/gtk_include.h"

#include <cstdio>
#include <string>

#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"

namespace sim::window {
namespace {

// "vid=12154&pid=2849&..." -> the number after "key=", or -1.
long Parameter(const std::string& parameters, const std::string& key) {
    // The leading "&" lets the first key match and stops a key such as "xvid" from matching "vid".
    const size_t at = ("&" + parameters).find("&" + key + "=");
    if (at == std::string::npos) return -1;
    // at indexes into the prefixed string, so the value starts at at + key.size() + 1 in the
    // original. For "vid=12154&pid=2849", "vid" gives 0 + 3 + 1 = 4, which is 12154.
    return std::strtol(parameters.c_str() + at + key.size() + 1, nullptr, 10);
}

std::string Describe(const std::string& parameters) {
    const long vid = Parameter(parameters, "vid");
    const long pid = Parameter(parameters, "pid");
    std::string text = "Started with: " + parameters + "\n\n";
    for (const CameraReading& camera : ReadCameras()) {
        // Both numbers must match. A missing key gives -1, which matches no camera.
        if (camera.vid != vid || camera.pid != pid) continue;
        const DeviceState state = machine().State(camera.name)->Snapshot();
        char lines[512];
        // snprintf cuts the text off at 512 bytes instead of overrunning lines.
        std::snprintf(lines, sizeof lines,
                      "Camera %s (%04X:%04X)\nPan %ld°  Tilt %ld°  Zoom %ld\nBrightness %d  Contrast %d  "
                      "Saturation %d\nWhite balance %d K (%s)\nSetting %06X",
                      camera.name.c_str(), camera.vid, camera.pid, camera.pan, camera.tilt, camera.zoom,
                      state.image.brightness, state.image.contrast, state.image.saturation, state.image.white_balance,
                      state.image.white_balance_auto ? "automatic" : "manual", state.packed_setting);
        return text + lines;
    }
    // This text is reached when no camera matches, including when ReadCameras returns none.
    return text + "No camera with these identifiers.";
}

gboolean ShowOne(gpointer data) {
    auto* parameters = static_cast<std::string*>(data);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "OrvDPPApp");
    GtkWidget* label = gtk_label_new(Describe(*parameters).c_str());
    gtk_widget_set_name(label, "page-program-properties");
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_container_set_border_width(GTK_CONTAINER(window), 12);
    gtk_container_add(GTK_CONTAINER(window), label);
    gtk_widget_show_all(window);
    // The heap string from the observer is freed here. Returning G_SOURCE_REMOVE runs this source
    // once, so the string is freed once.
    delete parameters;
    return G_SOURCE_REMOVE;
}

}  // namespace

void ShowPageProgramWindows() {
    static bool enabled = false;
    // Without a display, nothing is registered and the flag stays false, so a later call can still
    // enable the windows.
    if (enabled || gdk_display_get_default() == nullptr) return;
    enabled = true;
    machine().system().AddStartObserver([](const platform::machine::ProgramStart& start) {
        // The parameters are copied because the observer may run on any thread. g_idle_add moves
        // the window building to the main loop.
        g_idle_add(&ShowOne, new std::string(to_utf8(start.parameters)));
    });
}

}  // namespace sim::window
