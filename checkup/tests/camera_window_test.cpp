// The camera test in windows on a real display (run under Xvfb): the live
// picture is drawn into the dialog's video frame. With CHECKUP_SCREENSHOT
// set to a file name, the camera test's window is saved there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_app.h"
#include "checkup/tests/fake_devhub_loader.h"
#include "checkup/tests/test_devices.h"
#include "checkup/window_session.h"
#include "platform/dialogs/testing/ui_thread_actions.h"
#include "platform/gdi/window_pictures.h"
#include "platform/gtkfront/gtk_front_end.h"
#include "platform/loader/loader.h"
#include "sim/sim.h"
#include "testing/watchdog.h"

namespace {

struct Seen {
    ULONGLONG pictures = 0;
    bool bPictureOnScreen = false;
};

// The colour on screen in the middle of the video frame, read back from the
// window: the picture's, not the frame's black.
bool PictureOnScreen(GtkWindow* window, CDialog& camera) {
    RECT frame{};
    camera.GetDlgItem(IDC_VIDEO_FRAME)->GetWindowRect(&frame);
    camera.ScreenToClient(&frame);
    GtkWidget* area = nullptr;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    (void)area;
    GtkAllocation body{};
    gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window)), &body);
    const int x = body.x + (frame.left + frame.right) / 2, y = body.y + (frame.top + frame.bottom) / 2;
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_window, x, y, 1, 1);
    if (pixels == nullptr) return false;
    const guchar* rgb = gdk_pixbuf_get_pixels(pixels);
    const bool bLit = rgb[0] + rgb[1] + rgb[2] > 60;
    g_object_unref(pixels);
    return bLit;
}

void SaveScreenshot(GtkWindow* window, const char* file) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_window, 0, 0, gdk_window_get_width(gdk_window),
                                                 gdk_window_get_height(gdk_window));
    if (shot == nullptr || !gdk_pixbuf_save(shot, file, "png", nullptr, nullptr)) ADD_FAILURE() << "cannot save " << file;
    if (shot != nullptr) g_object_unref(shot);
}

TEST(CameraWindowTest, LivePictureIsDrawnIntoTheVideoFrame) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    Watchdog watchdog(std::chrono::seconds(60), "camera window");
    FakeDevhub& fake = LoadFakeDevhub();
    AddSilently(fake, Camera(1));
    SetDllDirectoryW(to_wide(LENSVIEW_DIR).c_str());
    COrvDiagnosticApp app;
    UiThreadActions actions;
    Seen seen;
    bool bPosed = false;
    std::function<void()> look;
    look = [&] {
        CDialog* camera = CDialog::ActiveDialog();
        auto* front = dynamic_cast<GtkFrontEnd*>(GetDialogFrontEnd());
        gtkfront::DialogWindow* window = camera != nullptr && front != nullptr ? front->WindowOf(*camera) : nullptr;
        if (camera == nullptr || camera->Template().id != IDD_CAMERA_TEST || window == nullptr) {
            actions.PostAfter(20, look);
            return;
        }
        seen.pictures = platform::gdi::WindowPictureCount(camera->GetDlgItem(IDC_VIDEO_FRAME)->GetSafeHwnd());
        seen.bPictureOnScreen = seen.pictures >= 20 && PictureOnScreen(window->Window(), *camera);
        if (!seen.bPictureOnScreen) {
            actions.PostAfter(20, look);
            return;
        }
        const char* file = std::getenv("CHECKUP_SCREENSHOT");
        if (file != nullptr && !bPosed) {
            // A picture worth showing: turned a little, zoomed a little.
            bPosed = true;
            camera->ClickControl(IDC_PAN_LEFT);
            camera->ClickControl(IDC_TILT_UP);
            dynamic_cast<CSliderCtrl*>(camera->GetDlgItem(IDC_ZOOM_SLIDER))->MoveTo(120);
            actions.PostAfter(300, look);
            return;
        }
        if (file != nullptr) SaveScreenshot(window->Window(), file);
        camera->ClickControl(IDOK);
    };
    actions.Post([&] {
        CDialog* main = CDialog::ActiveDialog();
        actions.PostAfter(20, look);
        main->ClickControl(IDC_TEST_CAMERA);  // returns when the camera test has closed
        main->ClickControl(IDOK);
    });
    std::string program = "checkup";
    char* argv[] = {program.data(), nullptr};
    EXPECT_EQ(TryRunWindowSession(app, 1, argv), 0);
    EXPECT_GE(seen.pictures, 20u);
    EXPECT_TRUE(seen.bPictureOnScreen);
}

}  // namespace
