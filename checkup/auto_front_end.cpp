#include "checkup/auto_front_end.h"

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_dlg.h"

namespace {

bool IsMainDialog(CDialog& dialog) { return dialog.Template().id == IDD_ORVDIAGNOSTIC_DIALOG; }
bool IsSpeakerphoneDialog(CDialog& dialog) { return dialog.Template().id == IDD_SPEAKERPHONE_TEST; }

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
        // Posted, so that device events already queued are handled first.
        CDialog* pDialog = &dialog;
        m_work.Post([this, pDialog] { RunTests(*pDialog); });
        return;
    }
    if (dialog.Template().id == IDD_CAMERA_TEST) {
        m_cameraTest.Begin(dialog);
        return;
    }
    if (IsSpeakerphoneDialog(dialog)) {
        m_speakerphoneRun.Begin(dialog);
        return;
    }
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CAutoFrontEnd::DialogClosed(CDialog& dialog) {
    if (IsSpeakerphoneDialog(dialog)) m_speakerphoneRun.Finish(dialog, &m_report.speakerphoneTest);
}

// Checks run after the start-up ones (device events queued meanwhile)
// leave their mark here, until the window goes.
void CAutoFrontEnd::ControlChanged(CDialog& dialog, int id) {
    if (IsSpeakerphoneDialog(dialog)) m_speakerphoneRun.ControlChanged(dialog, id);
    if (!IsMainDialog(dialog) || (id != IDC_TEST_CAMERA && id != IDC_TEST_SPEAKERPHONE)) return;
    CWnd* pControl = dialog.GetDlgItem(id);
    if (pControl != nullptr && IsWindow(pControl->GetSafeHwnd())) ReadButtons(dialog);
}

// Each click returns once its test dialog has closed (or failed to start);
// the speakerphone's report is filled in as its dialog closes.
void CAutoFrontEnd::RunTests(CDialog& mainDialog) {
    if (m_report.bCameraButtonEnabled && mainDialog.ClickControl(IDC_TEST_CAMERA))
        m_report.cameraTest = m_cameraTest.Finish();
    if (m_report.bSpeakerphoneButtonEnabled && IsWindow(mainDialog.GetSafeHwnd()))
        mainDialog.ClickControl(IDC_TEST_SPEAKERPHONE);
    if (IsWindow(mainDialog.GetSafeHwnd())) mainDialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CAutoFrontEnd::ReadButtons(CDialog& dialog) {
    m_report.bCameraButtonEnabled = IsEnabled(dialog, IDC_TEST_CAMERA);
    m_report.bSpeakerphoneButtonEnabled = IsEnabled(dialog, IDC_TEST_SPEAKERPHONE);
}

void CAutoFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    if (!m_speakerphoneRun.TakeMessageBox(box.text)) m_report.messages.push_back(box.text);
    box.Dismiss();
}
