// The "Simulated devices" window over a scripted command runner.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gtkfront/tests/gtk_test_support.h"
#include "sim/window/simulated_devices_window.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"

namespace sim::window {
namespace {

using gtkfront::testing::FindWidgetByName;
using gtkfront::testing::GtkFrontEndTest;

// A tiny machine: devices with a plugged flag, and the commands it was given.
class FakeMachine {
public:
    // Records every line, then answers like the command language. "devices" prints one row per
    // device plus a "#" power note, plug, unplug and stall change device state, sleep and resume
    // switch the note, and anything else fails with "unknown command". With refuse set, every
    // command but "devices" fails, so the window can still reload its list after a refusal.
    bool Run(const std::string& line, std::string* output) {
        commands.push_back(line);
        if (refuse && line != "devices") {
            *output = "machine says no";
            return false;
        }
        if (line == "devices") {
            output->clear();
            for (const auto& [name, plugged] : devices) {
                *output += name + "  camera  2F7A:0B21  " + (plugged ? "plugged" : "unplugged") +
                           (stalled.contains(name) ? "  requests stalled" : "") + "\n";
            }
            *output += asleep ? "# the machine is asleep\n" : "# the machine is awake\n";
            return true;
        }
        const auto space = line.find(' ');
        const std::string verb = line.substr(0, space);
        // A device name must follow the verb; a bare "plug" falls through to the unknown-command
        // answer.
        if ((verb == "plug" || verb == "unplug") && space != std::string::npos) {
            devices[line.substr(space + 1)] = verb == "plug";
            *output = "ok";
            return true;
        }
        // "stall NAME on" marks NAME stalled and any other ending clears it; a stalled device's
        // row gains "requests stalled".
        if (verb == "stall") {
            const std::string rest = line.substr(space + 1);
            const std::string name = rest.substr(0, rest.find(' '));
            if (rest.ends_with(" on")) stalled.insert(name);
            else stalled.erase(name);
            *output = "ok";
            return true;
        }
        if (verb == "sleep" || verb == "resume") {
            asleep = verb == "sleep";
        }
        *output = verb == "sleep" || verb == "resume" ? "ok" : "unknown command";
        return verb == "sleep" || verb == "resume";
    }

    // cam1 starts plugged and phone1 unplugged, which the first test expects the buttons to
    // reflect.
    std::map<std::string, bool> devices{{"cam1", true}, {"phone1", false}};
    std::set<std::string> stalled;
    std::vector<std::string> commands;
    bool refuse = false;
    bool asleep = false;
};

class SimulatedDevicesWindowTest : public GtkFrontEndTest {
protected:
    void SetUp() override {
        GtkFrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The runner captures this, so m_machine must outlive the window; TearDown destroys the
        // window before the fixture's members are destroyed.
        m_window = GTK_WIDGET(
            ShowSimulatedDevicesWindow([this](const std::string& line, std::string* out) { return m_machine.Run(line, out); }));
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        if (m_window != nullptr) {
            gtk_widget_destroy(m_window);
        }
    }

    // Buttons are found by widget name, and each one is named by the exact command it runs.
    GtkWidget* Button(const char* command) { return FindWidgetByName(m_window, command); }
    std::string LabelText(const char* name) { return gtk_label_get_text(GTK_LABEL(FindWidgetByName(m_window, name))); }
    // A missing button is reported as a failure and counts as not offered.
    bool Offered(const char* command) {
        GtkWidget* button = Button(command);
        EXPECT_NE(button, nullptr) << command;
        return button != nullptr && gtk_widget_get_sensitive(button);
    }

    FakeMachine m_machine;
    GtkWidget* m_window = nullptr;
};

TEST_F(SimulatedDevicesWindowTest, OffersWhatEachDevicesStateAllows) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(m_window)), "Simulated devices");
    // Only the move a device's current state allows is offered: cam1 is plugged, so only unplug,
    // and phone1 is the reverse.
    EXPECT_FALSE(Offered("plug cam1"));
    EXPECT_TRUE(Offered("unplug cam1"));
    EXPECT_TRUE(Offered("plug phone1"));
    EXPECT_FALSE(Offered("unplug phone1"));
    EXPECT_EQ(LabelText("notes"), "the machine is awake");
}

TEST_F(SimulatedDevicesWindowTest, ButtonsRunTheirCommandsAndTheListFollows) {
    struct Case {
        const char* button;
        const char* command;
    };
    // Button names equal their commands here. Each click must run its command first and a
    // "devices" reload last.
    const Case cases[] = {{"plug phone1", "plug phone1"},       {"unplug cam1", "unplug cam1"},
                          {"sleep", "sleep"},                   {"resume", "resume"},
                          {"stall cam1 on", "stall cam1 on"},   {"stall cam1 off", "stall cam1 off"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_machine.commands.clear();
        gtk_button_clicked(GTK_BUTTON(Button(c.button)));
        ASSERT_FALSE(m_machine.commands.empty());
        EXPECT_EQ(m_machine.commands.front(), c.command);
        // This final "devices" call is the window rereading the listing, which is what lets later
        // Offered checks see the new states.
        EXPECT_EQ(m_machine.commands.back(), "devices");
    }
    // After the cases, phone1 is plugged and cam1 unplugged, so both offers have swapped. The
    // stall on/off pair leaves cam1 unstalled, so stalling it is offered again.
    EXPECT_FALSE(Offered("plug phone1"));
    EXPECT_TRUE(Offered("unplug phone1"));
    EXPECT_TRUE(Offered("plug cam1"));
    EXPECT_TRUE(Offered("stall cam1 on")) << "the driver answers again";
}

TEST_F(SimulatedDevicesWindowTest, PowerStateOfTheListingIsShown) {
    gtk_button_clicked(GTK_BUTTON(Button("sleep")));
    // The notes label shows the listing's "#" line without its prefix, and it changes only because
    // each click rereads the listing.
    EXPECT_EQ(LabelText("notes"), "the machine is asleep");
    gtk_button_clicked(GTK_BUTTON(Button("resume")));
    EXPECT_EQ(LabelText("notes"), "the machine is awake");
}

TEST_F(SimulatedDevicesWindowTest, ShowingAgainRaisesTheSameWindow) {
    // The second call passes a runner that always fails. Getting m_window back shows the open
    // window was raised and kept its own runner, since the next clicks in other tests still reach
    // m_machine.
    EXPECT_EQ(GTK_WIDGET(ShowSimulatedDevicesWindow([](const std::string&, std::string*) { return false; })),
              m_window);
}

TEST_F(SimulatedDevicesWindowTest, RefusedCommandIsShownInTheStatusLine) {
    m_machine.refuse = true;
    // refuse makes "sleep" fail, and the status line must name the command and quote the machine's
    // answer.
    gtk_button_clicked(GTK_BUTTON(Button("sleep")));
    const std::string status = LabelText("status");
    EXPECT_NE(status.find("sleep"), std::string::npos) << status;
    EXPECT_NE(status.find("machine says no"), std::string::npos) << status;
}

// Searches the top-level windows by title, since the no-argument ShowSimulatedDevicesWindow
// returns nothing. Only the list is freed, not the windows in it.
GtkWidget* FindToplevel(const char* title) {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* it = toplevels; it != nullptr && found == nullptr; it = it->next) {
        const gchar* text = gtk_window_get_title(GTK_WINDOW(it->data));
        if (text != nullptr && std::string(text) == title) {
            found = GTK_WIDGET(it->data);
        }
    }
    g_list_free(toplevels);
    return found;
}

using SimulatedMachineWindowTest = GtkFrontEndTest;

// The real command language: its listing must read as devices with states.
TEST_F(SimulatedMachineWindowTest, UnplugsAndPlugsADeviceOfTheSimulatedMachine) {
    std::string error;
    ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
    ShowSimulatedDevicesWindow();
    GtkWidget* window = FindToplevel("Simulated devices");
    ASSERT_NE(window, nullptr);
    auto offered = [&](const char* command) {
        GtkWidget* button = FindWidgetByName(window, command);
        EXPECT_NE(button, nullptr) << command;
        return button != nullptr && gtk_widget_get_sensitive(button);
    };
    // In the default scenario camera starts plugged, so only unplug is offered until the click
    // below.
    EXPECT_FALSE(offered("plug camera"));
    gtk_button_clicked(GTK_BUTTON(FindWidgetByName(window, "unplug camera")));
    EXPECT_TRUE(offered("plug camera"));
    EXPECT_FALSE(offered("unplug camera"));
    // The audio devices' microphones step through their fault switches.
    EXPECT_EQ(FindWidgetByName(window, "mic camera muted"), nullptr);
    EXPECT_TRUE(offered("mic onboard-audio muted"));
    for (const char* next : {"mic speakerphone muted", "mic speakerphone stalled", "mic speakerphone ok"}) {
        ASSERT_TRUE(offered(next)) << next;
        gtk_button_clicked(GTK_BUTTON(FindWidgetByName(window, next)));
    }
    EXPECT_TRUE(offered("mic speakerphone muted"));
    // The hardware's own volume steps down by a quarter and mute toggles,
    // as the machine says they are.
    for (const char* next : {"volume speakerphone mic 75", "volume speakerphone mic 50", "mute speakerphone mic on",
                             "mute speakerphone mic off"}) {
        // Each button must be offered before it is clicked. After the volume goes to 75 and then
        // 50, the next step offered is 25.
        ASSERT_TRUE(offered(next)) << next;
        gtk_button_clicked(GTK_BUTTON(FindWidgetByName(window, next)));
    }
    EXPECT_TRUE(offered("volume speakerphone mic 25"));
    // The machine's own state confirms the clicks reached it: the last volume click chose 50, held
    // as 0.5, and mute on then off leaves mute off.
    const sim::DeviceState state = sim::machine().State("speakerphone")->Snapshot();
    EXPECT_EQ(state.mic_volume, 0.5);
    EXPECT_FALSE(state.mic_mute);
    // This test has no fixture that owns the window, so it destroys the window itself.
    gtk_widget_destroy(window);
}

}  // namespace
}  // namespace sim::window
