// The front end of an unattended run: shows nothing, answers every message
// box with OK while noting its text, and closes every dialog the way its OK
// button would. The main dialog's devices and test buttons are read once its
// start-up checks are done, and the buttons again whenever a check changes
// them. When the speakerphone can be tested, its test runs first.
#pragma once

#include "checkup/diagnostic_report.h"
#include "checkup/speakerphone_auto_run.h"
#include "platform/dialogs/front_end.h"

class CAutoFrontEnd : public DialogFrontEnd {
public:
    const DiagnosticReport& Report() const { return m_report; }

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog& dialog) override;
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16&) override {}

private:
    void ReadButtons(CDialog& dialog);

    DiagnosticReport m_report;
    CSpeakerphoneAutoRun m_speakerphoneRun;
};
