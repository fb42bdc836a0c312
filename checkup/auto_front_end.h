// The front end of an unattended run: shows nothing, answers every message
// box with OK while noting its text, and closes every dialog the way its OK
// button would. The main dialog's devices and test buttons are read once its
// start-up checks are done, and the buttons again whenever a check changes
// them. Then the tests whose buttons are enabled run one after the other,
// the camera test (CAutoCameraTest) first and the speakerphone test
// (CSpeakerphoneAutoRun) second, each filling in its TestReport; the main
// dialog closes after them. A test whose button is disabled keeps the
// report's "not run" outcome. The files the run wrote go with the main
// dialog, unless the recording is to be kept.
#pragma once

#include "checkup/auto_camera_test.h"
#include "checkup/diagnostic_report.h"
#include "checkup/speakerphone_auto_run.h"
#include "checkup/ui_work.h"
#include "platform/dialogs/front_end.h"

#include <vector>

class CAutoFrontEnd : public DialogFrontEnd {
public:
    // bKeepRecording: the speakerphone test's recording stays after its
    // check and the report names it; otherwise every file the run wrote (the
    // beep, the recording, their twins) is removed as the main dialog closes.
    explicit CAutoFrontEnd(bool bKeepRecording = false);
    const DiagnosticReport& Report() const { return m_report; }
    // Ctrl+C or closing: every open dialog is ended in turn (its test stops
    // as by "Exit"), no further test starts, and every file the run wrote
    // goes, the recording too.
    void Interrupt();

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog& dialog) override;
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16&) override {}

private:
    void ReadButtons(CDialog& dialog);
    void RunTests(CDialog& mainDialog);
    void RemoveFiles(CDialog& mainDialog) const;
    void EndTopDialog();

    DiagnosticReport m_report;
    CUiWork m_work;
    CAutoCameraTest m_cameraTest;
    CSpeakerphoneAutoRun m_speakerphoneRun;
    bool m_bKeepRecording;
    bool m_bInterrupted = false;
    std::vector<CDialog*> m_openDialogs;  // the one shown last at the back
};
