// The front end of an unattended run: shows nothing, answers every message
// box with OK while noting its text, and closes every dialog the way its OK
// button would. The main dialog's devices and test buttons are read once its
// start-up checks are done, and the buttons again whenever a check changes
// them. When "Test &Camera" is enabled the camera test runs first
// (CAutoCameraTest) and fills in its TestReport; the main dialog closes after
// it. A test that cannot run unattended keeps the report's "not available"
// outcome.
#pragma once

#include "checkup/auto_camera_test.h"
#include "checkup/diagnostic_report.h"
#include "checkup/ui_work.h"
#include "platform/dialogs/front_end.h"

class CAutoFrontEnd : public DialogFrontEnd {
public:
    const DiagnosticReport& Report() const { return m_report; }

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog&) override {}
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16&) override {}

private:
    void ReadButtons(CDialog& dialog);
    void RunCameraTest(CDialog& mainDialog);

    DiagnosticReport m_report;
    CUiWork m_work;
    CAutoCameraTest m_cameraTest;
};
