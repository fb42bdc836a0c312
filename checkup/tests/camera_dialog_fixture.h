// A camera test dialog on its own: the user-interface thread in a
// single-threaded apartment, a simulated world for the camera control, and
// a recording front end that acts inside the dialog's loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "checkup/camera_test_dlg.h"
#include "checkup/checkup_resources.h"
#include "checkup/device_checker.h"
#include "platform/com/com_runtime.h"
#include "sim/sim.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"

class CameraDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the dialog, runs step inside its loop once it is shown, then
    // leaves with "Exit". Returns what DoModal returned.
    INT_PTR Show(std::function<void(CDialog&)> step = {});

    Watchdog watchdog{std::chrono::seconds(30), "camera dialog test"};
    RecordingFrontEnd front;
    CCameraTestDlg dialog;
};

// The camera's zoom as the simulated camera itself has it.
long SimulatedZoom(const char* name = "camera");
