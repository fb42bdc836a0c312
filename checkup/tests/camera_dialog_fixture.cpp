/*
 * Gives each test a single-threaded apartment and the camera IDs, and shows the dialog through the
 * front end, ending every showing with "Exit".
 */
#include "checkup/tests/camera_dialog_fixture.h"

#include "sim/sim.h"

void CameraDialogTest::SetUp() {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    dialog.SetCameraPids(kCameraPid, kCameraPidAlt);
}

void CameraDialogTest::TearDown() { CoUninitialize(); }

INT_PTR CameraDialogTest::Show(std::function<void(CDialog&)> step) {
    return front.RunModal(dialog, [step](CDialog& shown) {
        if (step) step(shown);
        // Posted after the step so it is handled only once the step has returned.
        shown.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

long SimulatedZoom(const char* name) {
    const auto camera = sim::ReadCamera(name);
    return camera ? camera->zoom : -1;
}
