// The main dialog's device events: the sink side on the library's thread and
// the message handlers and checks on the user-interface thread.
#include "checkup/checkup_strings.h"
#include "checkup/orv_diagnostic_dlg.h"
#include "checkup/registered_messages.h"

namespace {

// Maps the forwarder's answer: S_FALSE once the dialog no longer takes events.
LONG PostResult(BOOL bPosted) { return bPosted ? S_OK : S_FALSE; }

}  // namespace

LONG COrvDiagnosticDlg::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    // The device ID travels in wParam and the device type in lParam. OnDeviceRemoved casts the ID
    // back to LONG.
    return PostResult(m_eventForwarder.Post(DeviceAddedMessage(), static_cast<WPARAM>(lDeviceId), lDeviceType));
}

LONG COrvDiagnosticDlg::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    return PostResult(m_eventForwarder.Post(DeviceRemovedMessage(), static_cast<WPARAM>(lDeviceId), lDeviceType));
}

// Plug-and-play, power and extended events are acknowledged and otherwise ignored.
LONG COrvDiagnosticDlg::OnDevicePnPEvent(LONG, LONG, LONG) { return S_OK; }

LONG COrvDiagnosticDlg::OnPowerEvent(LONG) { return S_OK; }

LONG COrvDiagnosticDlg::OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) { return S_OK; }

LONG COrvDiagnosticDlg::OnDeviceListReset() {
    return PostResult(m_eventForwarder.Post(WM_APP_DEVICELISTRESET, 0, 0));
}

LRESULT COrvDiagnosticDlg::OnDeviceAdded(WPARAM, LPARAM lParam) {
    // An arriving camera rechecks the camera. A microphone or loudspeaker rechecks the
    // speakerphone. Other types, such as HID, change nothing.
    if (lParam == DT_VIDEO) m_checks.Request(kCameraCheck);
    else if (lParam == DT_MICROPHONE || lParam == DT_SPEAKER) m_checks.Request(kSpeakerphoneCheck);
    return 0;
}

LRESULT COrvDiagnosticDlg::OnDeviceRemoved(WPARAM wParam, LPARAM lParam) {
    const LONG lDeviceId = static_cast<LONG>(wParam);
    if (lParam == DT_VIDEO) {
        // The running test ends only when the removed ID matches m_lCameraId. The check is
        // requested in every case, so the button follows the device list.
        if (m_bCameraTestRunning && lDeviceId == m_lCameraId) {
            m_cameraTestDlg.EndDialog(1);
            m_bCameraTestRunning = FALSE;
        }
        m_checks.Request(kCameraCheck);
    } else if (lParam == DT_MICROPHONE || lParam == DT_SPEAKER) {
        // A removed microphone is compared with the microphone ID and a loudspeaker with the
        // loudspeaker ID. A match on either one ends the speakerphone test.
        const LONG lUnderTest = lParam == DT_MICROPHONE ? m_lMicrophoneId : m_lSpeakerId;
        if (m_bSpeakerphoneTestRunning && lDeviceId == lUnderTest) {
            m_speakerPhoneTestDlg.CloseForRemoval();
            m_bSpeakerphoneTestRunning = FALSE;
        }
        m_checks.Request(kSpeakerphoneCheck);
    }
    return 0;
}

LRESULT COrvDiagnosticDlg::OnDeviceListResetMessage() {
    // The check values combine as bits, so this one request asks for both checks.
    m_checks.Request(kCameraCheck | kSpeakerphoneCheck);
    return 0;
}

void COrvDiagnosticDlg::RunCheck(DeviceCheck check) {
    // Any value other than kCameraCheck runs the speakerphone check.
    if (check == kCameraCheck) CheckCamera();
    else CheckSpeakerphone();
}

// A test whose device is no longer listed at all ends too: after the machine
// slept, a device unplugged meanwhile is never reported as removed; the list
// reset's check is the only word of it.
void COrvDiagnosticDlg::CheckCamera() {
    // Without a bound library m_pManager may be null, so no check is made.
    if (!m_bLibraryReady) return;
    const CDeviceChecker checker(*m_pManager);
    const CheckResult result = checker.CheckCamera(m_nCameraPid, m_nCameraPidAlt, m_lCameraId);
    ApplyCheckResult(result, m_btnTestCamera);
    // bMissing ends an open test even without a removal event. The button has already been set
    // from the same result.
    if (m_bCameraTestRunning && result.bMissing) {
        m_cameraTestDlg.EndDialog(1);
        m_bCameraTestRunning = FALSE;
    }
}

void COrvDiagnosticDlg::CheckSpeakerphone() {
    if (!m_bLibraryReady) return;
    const CDeviceChecker checker(*m_pManager);
    const CheckResult result = checker.CheckSpeakerphone(m_nSpeakerphonePid, m_lMicrophoneId, m_lSpeakerId);
    ApplyCheckResult(result, m_btnTestSpeakerphone);
    if (m_bSpeakerphoneTestRunning && result.bMissing) {
        m_speakerPhoneTestDlg.CloseForRemoval();
        m_bSpeakerphoneTestRunning = FALSE;
    }
}

void COrvDiagnosticDlg::ApplyCheckResult(const CheckResult& result, CButton& button) {
    // The warning about more than one device comes before the button changes. A ButtonChange other
    // than Enable or Disable leaves the button as it is.
    if (result.bMoreThanOne) AfxMessageBox(kMsgMoreThanOneDevice);
    if (result.button == ButtonChange::Enable) button.EnableWindow(TRUE);
    else if (result.button == ButtonChange::Disable) button.EnableWindow(FALSE);
}
