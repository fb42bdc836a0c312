// The program in windows on a real display (run under Xvfb).
#include "checkup/window_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_app.h"
#include "checkup/tests/fake_devhub_loader.h"
#include "platform/dialogs/testing/ui_thread_actions.h"
#include "testing/watchdog.h"

namespace {

TEST(WindowSessionTest, ShowsTheMainDialogInAWindowUntilExit) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    Watchdog watchdog(std::chrono::seconds(30), "window session");
    LoadFakeDevhub();
    COrvDiagnosticApp app;
    UiThreadActions actions;
    int nShownId = 0;
    // Runs in the main dialog's loop, once the window is up.
    actions.Post([&] {
        CDialog* active = CDialog::ActiveDialog();
        nShownId = active != nullptr ? active->Template().id : 0;
        if (active != nullptr) active->ClickControl(IDOK);
    });
    std::string program = "checkup";
    char* argv[] = {program.data(), nullptr};
    EXPECT_EQ(TryRunWindowSession(app, 1, argv), 0);
    EXPECT_EQ(nShownId, IDD_ORVDIAGNOSTIC_DIALOG);
}

}  // namespace
