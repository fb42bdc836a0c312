#include "checkup/auto_front_end.h"

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_dlg.h"
#include "checkup/temp_wave_path.h"

namespace {

bool IsMainDialog(CDialog& dialog) { return dialog.Template().id == IDD_ORVDIAGNOSTIC_DIALOG; }
bool IsSpeakerphoneDialog(CDialog& dialog) { return dialog.Template().id == IDD_SPEAKERPHONE_TEST; }

bool IsEnabled(CDialog& dialog, int id) {
    CWnd* pControl = dialog.GetDlgItem(id);
    return pControl != nullptr && pControl->IsWindowEnabled();
}

}  // namespace

CAutoFrontEnd::CAutoFrontEnd(bool bKeepRecording) : m_bKeepRecording(bKeepRecording) {
    if (bKeepRecording) m_speakerphoneRun.KeepRecording();
}

void CAutoFrontEnd::DialogShown(CDialog& dialog) {
    m_openDialogs.push_back(&dialog);
    if (m_bInterrupted) {
        EndTopDialog();
        return;
    }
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
    std::erase(m_openDialogs, &dialog);
    if (IsSpeakerphoneDialog(dialog)) m_speakerphoneRun.Finish(dialog, &m_report.speakerphoneTest);
    if (IsMainDialog(dialog)) RemoveFiles(dialog);
    if (m_bInterrupted) EndTopDialog();
}

void CAutoFrontEnd::Interrupt() {
    m_bInterrupted = true;
    EndTopDialog();
}

// One at a time, from the top: a test dialog ends (and its test with it)
// before the dialog that opened it.
void CAutoFrontEnd::EndTopDialog() {
    if (m_openDialogs.empty()) return;
    CDialog* pDialog = m_openDialogs.back();
    if (IsWindow(pDialog->GetSafeHwnd())) pDialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Scripts run the check every hour in many rooms: what it wrote must not
// pile up in the temporary folder. The test has ended by now.
void CAutoFrontEnd::RemoveFiles(CDialog& mainDialog) const {
    const auto* pMain = dynamic_cast<COrvDiagnosticDlg*>(&mainDialog);
    if (!pMain) return;
    RemoveTempWave(pMain->SpeakerphoneTest().BeepPath());
    RemoveTempWave(pMain->SpeakerphoneTest().RecordPath(), m_bKeepRecording && !m_bInterrupted);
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
    if (m_report.bCameraButtonEnabled && !m_bInterrupted && mainDialog.ClickControl(IDC_TEST_CAMERA))
        m_report.cameraTest = m_cameraTest.Finish();
    if (m_report.bSpeakerphoneButtonEnabled && !m_bInterrupted && IsWindow(mainDialog.GetSafeHwnd()))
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
