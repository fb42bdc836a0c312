/*
 * Runs the camera test dialog without a person and gathers its TestReport. Begin starts a
 * five-second deadline and posts WaitForPictures to the work queue. WaitForPictures polls the
 * video frame's picture count every 50 ms. At ten pictures it runs CheckControls, which presses
 * buttons and moves the zoom slider while comparing simulated camera readings, and then closes the
 * dialog with OK. Finish, called once the dialog has closed, hands over the report and resets the
 * object.
 */
#include "checkup/auto_camera_test.h"

#include <functional>

#include "checkup/camera_test_dlg.h"
#include "checkup/checkup_resources.h"
#include "checkup/device_checker.h"
#include "platform/dialogs/dialog_script.h"
#include "platform/gdi/window_pictures.h"
#include "sim/sim.h"

namespace {

// Enough pictures to tell a running camera from a stuck one.
constexpr ULONGLONG kPicturesWanted = 10;
constexpr auto kPictureDeadline = std::chrono::seconds(5);
constexpr UINT kPollMilliseconds = 50;

ULONGLONG PicturesIn(CDialog& dialog) {
    CWnd* pFrame = dialog.GetDlgItem(IDC_VIDEO_FRAME);
    return pFrame != nullptr ? platform::gdi::WindowPictureCount(pFrame->GetSafeHwnd()) : 0;
}

// The maker's camera that is sending pictures now: the one under test.
std::optional<sim::CameraReading> CameraUnderTest() {
    // The first streaming camera with the maker's vendor ID and either camera product ID is taken;
    // none gives nullopt.
    for (const sim::CameraReading& camera : sim::ReadCameras())
        if (camera.streaming && camera.vid == kMakerVendorId && (camera.pid == kCameraPid || camera.pid == kCameraPidAlt))
            return camera;
    return std::nullopt;
}

std::string Move(long before, long after) { return std::to_string(before) + " -> " + std::to_string(after); }

}  // namespace

void CAutoCameraTest::Begin(CDialog& dialog) {
    m_bBegun = true;
    m_deadline = std::chrono::steady_clock::now() + kPictureDeadline;
    CDialog* pDialog = &dialog;
    m_work.Post([this, pDialog] { WaitForPictures(*pDialog); });
}

void CAutoCameraTest::Check(const std::string& key, bool passed, const std::string& seen) {
    // Every check adds a detail, "ok (...)" or "wrong (...)"; only the first failure sets the
    // reason, so later failures cannot overwrite it.
    m_result.details.emplace_back(key, (passed ? "ok (" : "wrong (") + seen + ")");
    if (passed) return;
    m_result.outcome = TestOutcome::Failed;
    if (m_result.reason.empty()) m_result.reason = key + ": " + seen;
}

void CAutoCameraTest::WaitForPictures(CDialog& dialog) {
    if (dialog.GetSafeHwnd() == nullptr) return;  // ended meanwhile (the camera went away)
    const ULONGLONG nPictures = PicturesIn(dialog);
    // A dialog that found no camera shows an empty frame and waits for Exit.
    auto* pCameraTest = dynamic_cast<CCameraTestDlg*>(&dialog);
    const bool bNoCamera = pCameraTest != nullptr && !pCameraTest->HasVideoDevice();
    // No camera fails at once; otherwise the test fails only once the deadline has passed short of
    // ten pictures. Example: 7 pictures after 5 s gives the reason "7 pictures received".
    if (bNoCamera || (nPictures < kPicturesWanted && std::chrono::steady_clock::now() >= m_deadline)) {
        m_result.outcome = TestOutcome::Failed;
        m_result.reason = bNoCamera ? "no camera found" : std::to_string(nPictures) + " pictures received";
        m_result.details.emplace_back("camera-pictures", "wrong (" + m_result.reason + ")");
        m_bDone = true;
        dialog.ClickControl(IDOK);
        return;
    }
    if (nPictures < kPicturesWanted) {
        CDialog* pDialog = &dialog;
        // Short of ten with time left: check again in 50 ms from the work queue instead of waiting
        // here on the user-interface thread.
        m_work.After(kPollMilliseconds, [this, pDialog] { WaitForPictures(*pDialog); });
        return;
    }
    // Set to Passed first; any control check that fails through Check turns it to Failed.
    m_result.outcome = TestOutcome::Passed;
    m_result.details.emplace_back("camera-pictures", "ok (" + std::to_string(kPicturesWanted) + " or more received)");
    CheckControls(dialog);
    m_bDone = true;
    dialog.ClickControl(IDOK);
}

// Each press is a whole step (set, wait, stop), so the head has moved and
// stopped by the time the press returns.
void CAutoCameraTest::CheckControls(CDialog& dialog) {
    struct Press {
        const char* key;
        int id;
        long sim::CameraReading::*axis;
        int direction;
    };
    // The signs say which way each reading must move: tilt up raises tilt, and pan right lowers
    // pan. Tilt going from 10 to 14 with +1 gives 4 > 0 and passes; no movement gives 0 and fails.
    static const Press kPresses[] = {
        {"camera-tilt-up", IDC_TILT_UP, &sim::CameraReading::tilt, +1},
        {"camera-tilt-down", IDC_TILT_DOWN, &sim::CameraReading::tilt, -1},
        {"camera-pan-right", IDC_PAN_RIGHT, &sim::CameraReading::pan, -1},
        {"camera-pan-left", IDC_PAN_LEFT, &sim::CameraReading::pan, +1},
    };
    for (const Press& press : kPresses) {
        const std::optional<sim::CameraReading> before = CameraUnderTest();
        const bool bPressed = dialog.ClickControl(press.id);
        const std::optional<sim::CameraReading> after = CameraUnderTest();
        // A missing reading or an unusable button fails that key, and the next press still runs.
        if (!before || !after || !bPressed) {
            Check(press.key, false, bPressed ? "no camera sends pictures" : "button not usable");
            continue;
        }
        const long moved = (*after).*press.axis - (*before).*press.axis;
        Check(press.key, moved * press.direction > 0, Move((*before).*press.axis, (*after).*press.axis));
    }
    auto* pSlider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_ZOOM_SLIDER));
    if (pSlider == nullptr || !pSlider->IsWindowEnabled()) {
        Check("camera-zoom", false, "slider disabled");
        return;
    }
    // Maximum first, then minimum; the lens zoom must equal the slider value exactly, and -1 for
    // no camera fails. With a range of 0 to 10, zoom-in expects 10 and zoom-out expects 0.
    for (const int nEnd : {pSlider->GetRangeMax(), pSlider->GetRangeMin()}) {
        std::string error;
        SlideControl(dialog, std::to_string(IDC_ZOOM_SLIDER), nEnd, &error);
        const std::optional<sim::CameraReading> camera = CameraUnderTest();
        const long zoom = camera ? camera->zoom : -1;
        Check(nEnd == pSlider->GetRangeMax() ? "camera-zoom-in" : "camera-zoom-out", zoom == nEnd,
              "slider " + std::to_string(nEnd) + ", lens " + std::to_string(zoom));
    }
}

TestReport CAutoCameraTest::Finish() {
    if (!m_bBegun) {
        m_result.outcome = TestOutcome::Failed;
        m_result.reason = "the picture did not start";
        m_result.details.emplace_back("camera-pictures", "wrong (the picture did not start)");
    } else if (!m_bDone) {
        m_result.outcome = TestOutcome::Failed;
        m_result.reason = "the test dialog closed before the checks ended";
        m_result.details.emplace_back("camera-test-end", "wrong (" + m_result.reason + ")");
    }
    // The report moves out and the state resets, ready for another Begin.
    TestReport result = std::move(m_result);
    m_result = {};
    m_bBegun = m_bDone = false;
    return result;
}
