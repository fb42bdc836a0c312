// What the window tests share: a GTK front end installed on the test's
// thread (the test is skipped without an X display), a watchdog, steps run
// from inside modal loops, and widget lookups.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "testing/watchdog.h"
#include "platform/gtkfront/gtk_front_end.h"

namespace gtkfront::testing {

class GtkFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs step once the dialog's window is up.
    void WhenShown(const CDialog& dialog, std::function<void(DialogWindow&)> step);

    GtkFrontEnd m_front_end;
    Watchdog m_watchdog{std::chrono::seconds(20), "GTK front end test"};
};

// Runs step from the GLib main context (so from inside whatever modal loop
// is waiting) every few milliseconds until it returns true.
void Eventually(std::function<bool()> step);
// The widget below root whose GtkWidget name is name, or null.
GtkWidget* FindWidgetByName(GtkWidget* root, const char* name);
// The visible top-level message dialog, or null.
GtkMessageDialog* FindMessageDialog();
// The first item of a menu whose label (with mnemonic marks) is label.
GtkMenuItem* FindMenuItem(GtkWidget* menu, const char* label);

}  // namespace gtkfront::testing
