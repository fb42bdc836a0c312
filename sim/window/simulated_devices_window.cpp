#include "sim/window/simulated_devices_window.h"

#include <algorithm>
#include <cstdlib>

#include "sim/window/page_program_window.h"
#include "sim/window/sim_device_list.h"
#include "sim/sim.h"

namespace sim::window {
namespace {

constexpr const char* kCommandKey = "sim-command";
constexpr guint kRefreshSeconds = 1;

// One open window; it deletes itself when GTK destroys the window.
class SimulatedDevicesWindow {
public:
    explicit SimulatedDevicesWindow(SimCommandRunner run);
    ~SimulatedDevicesWindow();
    SimulatedDevicesWindow(const SimulatedDevicesWindow&) = delete;
    SimulatedDevicesWindow& operator=(const SimulatedDevicesWindow&) = delete;

    GtkWindow* Window() const { return m_window; }

private:
    GtkWidget* CommandButton(const char* label, const std::string& command, bool sensitive = true);
    void Refresh();
    void ShowListing(const SimDeviceListing& listing);
    void ShowNotes(const std::vector<std::string>& notes);
    void Run(const std::string& command);

    static void OnCommandClicked(GtkButton* button, SimulatedDevicesWindow* self);
    static gboolean OnRefreshTimer(gpointer self);
    static void OnDestroy(GtkWidget*, SimulatedDevicesWindow* self);

    SimCommandRunner m_run;
    GtkWindow* m_window;
    GtkWidget* m_grid;
    GtkWidget* m_notes;   // what the listing says about the machine, e.g. asleep
    GtkWidget* m_status;  // the last command and its answer
    std::string m_listing;
    guint m_timer = 0;
};

// The one open window, if any.
SimulatedDevicesWindow* g_open = nullptr;

// Audio devices (by their model in the listing) get a microphone switch that
// steps ok -> muted -> stalled -> ok: the recording's failure paths.
bool HasMicrophone(const SimDeviceRow& row) {
    return row.details.find("speakerphone") != std::string::npos ||
           row.details.find("onboard-audio") != std::string::npos;
}

std::string MicrophoneState(const SimDeviceRow& row) {
    if (row.details.find("mic muted") != std::string::npos) return "muted";
    if (row.details.find("mic stalled") != std::string::npos) return "stalled";
    return "ok";
}

std::string NextMicrophoneState(const std::string& state) {
    return state == "ok" ? "muted" : state == "muted" ? "stalled" : "ok";
}

// The microphone's volume in percent as the listing shows it (100 unless
// the line says otherwise).
int MicrophoneVolume(const SimDeviceRow& row) {
    const std::string key = "mic-volume=";
    const auto at = row.details.find(key);
    return at == std::string::npos ? 100 : std::atoi(row.details.c_str() + at + key.size());
}

bool MicrophoneMuted(const SimDeviceRow& row) { return row.details.find("mic-mute") != std::string::npos; }

bool RequestsStalled(const SimDeviceRow& row) {
    return row.details.find("requests stalled") != std::string::npos;
}

// Its own title bar, like the dialogs', so it reads the same with or without
// a window manager.
void AddTitleBar(GtkWindow* window, const char* title) {
    gtk_window_set_title(window, title);
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_window_set_titlebar(window, bar);
}

GtkWidget* InfoLabel(const char* name) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_name(label, name);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    return label;
}

SimulatedDevicesWindow::SimulatedDevicesWindow(SimCommandRunner run) : m_run(std::move(run)) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    AddTitleBar(m_window, "Simulated devices");
    gtk_container_set_border_width(GTK_CONTAINER(m_window), 8);
    m_grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(m_grid), 8);
    gtk_grid_set_row_spacing(GTK_GRID(m_grid), 4);
    GtkWidget* power = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_add(GTK_CONTAINER(power), CommandButton("S_leep", "sleep"));
    gtk_container_add(GTK_CONTAINER(power), CommandButton("_Resume", "resume"));
    m_notes = InfoLabel("notes");
    m_status = InfoLabel("status");
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    for (GtkWidget* part : {m_grid, m_notes, power, m_status}) {
        gtk_container_add(GTK_CONTAINER(column), part);
    }
    gtk_container_add(GTK_CONTAINER(m_window), column);
    g_signal_connect(m_window, "destroy", G_CALLBACK(OnDestroy), this);
    Refresh();
    // Scripts and tests change the machine too; keep the list current.
    m_timer = g_timeout_add_seconds(kRefreshSeconds, OnRefreshTimer, this);
    gtk_widget_show_all(GTK_WIDGET(m_window));
}

SimulatedDevicesWindow::~SimulatedDevicesWindow() {
    if (m_timer != 0) {
        g_source_remove(m_timer);
    }
}

GtkWidget* SimulatedDevicesWindow::CommandButton(const char* label, const std::string& command, bool sensitive) {
    GtkWidget* button = gtk_button_new_with_mnemonic(label);
    gtk_widget_set_name(button, command.c_str());
    gtk_widget_set_sensitive(button, sensitive);
    g_object_set_data_full(G_OBJECT(button), kCommandKey, g_strdup(command.c_str()), g_free);
    g_signal_connect(button, "clicked", G_CALLBACK(OnCommandClicked), this);
    return button;
}

void SimulatedDevicesWindow::Refresh() {
    std::string listing;
    if (!m_run("devices", &listing)) {
        gtk_label_set_text(GTK_LABEL(m_status), listing.c_str());
        return;
    }
    if (listing != m_listing) {
        m_listing = listing;
        ShowListing(ParseSimDeviceList(listing));
    }
}

void SimulatedDevicesWindow::ShowListing(const SimDeviceListing& listing) {
    gtk_container_foreach(GTK_CONTAINER(m_grid), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); },
                          nullptr);
    gint top = 0;
    for (const SimDeviceRow& row : listing.devices) {
        GtkWidget* name = gtk_label_new(row.name.c_str());
        GtkWidget* details = gtk_label_new(row.details.c_str());
        gtk_label_set_xalign(GTK_LABEL(name), 0.0f);
        gtk_label_set_xalign(GTK_LABEL(details), 0.0f);
        gtk_grid_attach(GTK_GRID(m_grid), name, 0, top, 1, 1);
        gtk_grid_attach(GTK_GRID(m_grid), details, 1, top, 1, 1);
        // With an unknown state both stay offered; the machine says no if wrong.
        gtk_grid_attach(GTK_GRID(m_grid), CommandButton("Plug", "plug " + row.name, row.plugged != true), 2, top, 1, 1);
        gtk_grid_attach(GTK_GRID(m_grid), CommandButton("Unplug", "unplug " + row.name, row.plugged != false), 3,
                        top, 1, 1);
        // A camera can be taken by another program, as a meeting would.
        if (row.held_by) {
            const bool held = !row.held_by->empty();
            gtk_grid_attach(GTK_GRID(m_grid),
                            CommandButton(held ? "Release" : "Hold",
                                          "in-use-by " + row.name + (held ? " none" : " another-application")),
                            4, top, 1, 1);
        } else if (HasMicrophone(row)) {
            const std::string state = MicrophoneState(row);
            const std::string label = "Microphone: " + state;
            gtk_grid_attach(GTK_GRID(m_grid),
                            CommandButton(label.c_str(), "mic " + row.name + " " + NextMicrophoneState(state)), 4, top,
                            1, 1);
            // The hardware's own volume and mute, as a person would press
            // them on the device: each press lowers the volume by a quarter,
            // from silence back to full.
            const int volume = MicrophoneVolume(row);
            const int next = volume <= 0 ? 100 : std::max(0, volume - 25);
            const std::string volume_label = "Volume: " + std::to_string(volume) + "%";
            gtk_grid_attach(GTK_GRID(m_grid),
                            CommandButton(volume_label.c_str(), "volume " + row.name + " mic " + std::to_string(next)), 5,
                            top, 1, 1);
            const bool muted = MicrophoneMuted(row);
            gtk_grid_attach(GTK_GRID(m_grid),
                            CommandButton(muted ? "Unmute" : "Mute", "mute " + row.name + " mic " + (muted ? "off" : "on")),
                            6, top, 1, 1);
        }
        // Any device's driver can hang, to see how programs bear a request
        // that is not answered.
        const bool stalled = RequestsStalled(row);
        gtk_grid_attach(GTK_GRID(m_grid),
                        CommandButton(stalled ? "Answer requests" : "Hang driver",
                                      "stall " + row.name + (stalled ? " off" : " on")),
                        7, top, 1, 1);
        ++top;
    }
    gtk_widget_show_all(m_grid);
    ShowNotes(listing.notes);
}

void SimulatedDevicesWindow::ShowNotes(const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes) {
        text += (text.empty() ? "" : "\n") + note;
    }
    gtk_label_set_text(GTK_LABEL(m_notes), text.c_str());
}

void SimulatedDevicesWindow::Run(const std::string& command) {
    std::string output;
    const bool done = m_run(command, &output);
    const std::string status = (done ? "" : "failed: ") + command + (output.empty() ? "" : "\n" + output);
    gtk_label_set_text(GTK_LABEL(m_status), status.c_str());
    Refresh();
}

void SimulatedDevicesWindow::OnCommandClicked(GtkButton* button, SimulatedDevicesWindow* self) {
    // Copied first: the refresh after the command destroys the row's buttons.
    const std::string command = static_cast<const char*>(g_object_get_data(G_OBJECT(button), kCommandKey));
    self->Run(command);
}

gboolean SimulatedDevicesWindow::OnRefreshTimer(gpointer self) {
    static_cast<SimulatedDevicesWindow*>(self)->Refresh();
    return G_SOURCE_CONTINUE;
}

void SimulatedDevicesWindow::OnDestroy(GtkWidget*, SimulatedDevicesWindow* self) {
    if (g_open == self) {
        g_open = nullptr;
    }
    delete self;
}

}  // namespace

GtkWindow* ShowSimulatedDevicesWindow(SimCommandRunner run) {
    if (gdk_display_get_default() == nullptr) {
        return nullptr;
    }
    if (g_open == nullptr) {
        g_open = new SimulatedDevicesWindow(std::move(run));
    }
    gtk_window_present(g_open->Window());
    return g_open->Window();
}

void ShowSimulatedDevicesWindow() {
    ShowSimulatedDevicesWindow([](const std::string& line, std::string* output) { return RunCommand(line, output); });
    // In window mode the maker's page program shows itself too.
    ShowPageProgramWindows();
}

}  // namespace sim::window
