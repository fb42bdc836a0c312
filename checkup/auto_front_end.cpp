#include "checkup/auto_front_end.h"

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_dlg.h"

namespace {

bool IsMainDialog(CDialog& dialog) { return dialog.Template().id == IDD_ORVDIAGNOSTIC_DIALOG; }

bool IsEnabled(CDialog& dialog, int id) {
    CWnd* pControl = dialog.GetDlgItem(id);
    return pControl != nullptr && pControl->IsWindowEnabled();
}

}  // namespace

void CAutoFrontEnd::DialogShown(CDialog& dialog) {
    if (IsMainDialog(dialog)) {
        // The library is given back while the dialog is destroyed, so its
        // device list is read now, right after the start-up checks.
        auto* pMain = dynamic_cast<COrvDiagnosticDlg*>(&dialog);
        IOrvDeviceManager* pManager = pMain != nullptr ? pMain->DeviceManager() : nullptr;
        m_report.bLibraryBound = pManager != nullptr;
        if (pManager != nullptr) m_report.devices = ListMakerDevices(*pManager);
        ReadButtons(dialog);
        if (m_report.bCameraButtonEnabled) {
            CDialog* pDialog = &dialog;
            m_work.Post([this, pDialog] { RunCameraTest(*pDialog); });
            return;
        }
    } else if (dialog.Template().id == IDD_CAMERA_TEST) {
        m_cameraTest.Begin(dialog);
        return;
    }
    // Posted, so that device events already queued are handled first.
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Checks run after the start-up ones (device events queued meanwhile)
// leave their mark here, until the window goes.
void CAutoFrontEnd::ControlChanged(CDialog& dialog, int id) {
    if (!IsMainDialog(dialog) || (id != IDC_TEST_CAMERA && id != IDC_TEST_SPEAKERPHONE)) return;
    CWnd* pControl = dialog.GetDlgItem(id);
    if (pControl != nullptr && IsWindow(pControl->GetSafeHwnd())) ReadButtons(dialog);
}

// The click returns once the camera dialog has closed (or failed to start).
void CAutoFrontEnd::RunCameraTest(CDialog& mainDialog) {
    if (mainDialog.ClickControl(IDC_TEST_CAMERA)) m_report.cameraTest = m_cameraTest.Finish();
    mainDialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CAutoFrontEnd::ReadButtons(CDialog& dialog) {
    m_report.bCameraButtonEnabled = IsEnabled(dialog, IDC_TEST_CAMERA);
    m_report.bSpeakerphoneButtonEnabled = IsEnabled(dialog, IDC_TEST_SPEAKERPHONE);
}

void CAutoFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    m_report.messages.push_back(box.text);
    box.Dismiss();
}
