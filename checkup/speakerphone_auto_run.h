// The speakerphone test run without a person, for `checkup --auto`: presses
// "Start", watches the status line, takes the test's own message box, and
// when the dialog closes checks the recording (the beep must be in it, the
// header must describe the data) and fills the test's result (naming the
// recording only when it is to be kept). A run that
// shows no result within its deadline is ended as failed.
#pragma once

#include "checkup/diagnostic_report.h"
#include "platform/dialogs/afxdialogs.h"

// Time for three seconds of delay, fifteen of recording and fifteen of
// playback, with room to spare on a slow machine.
constexpr UINT kSpeakerphoneAutoDeadlineMs = 120000;

class CSpeakerphoneAutoRun {
public:
    CSpeakerphoneAutoRun() = default;
    ~CSpeakerphoneAutoRun();
    CSpeakerphoneAutoRun(const CSpeakerphoneAutoRun&) = delete;
    CSpeakerphoneAutoRun& operator=(const CSpeakerphoneAutoRun&) = delete;

    // The recording stays after the check, and the report names it.
    void KeepRecording() { m_bKeepRecording = true; }
    // The speakerphone dialog is shown: starts the test in it.
    void Begin(CDialog& dialog);
    bool Running() const { return m_pDialog != nullptr; }
    // A control of the running dialog changed; a failure shown on the
    // status line ends the run.
    void ControlChanged(CDialog& dialog, int id);
    // True when the box is the test's own completion message, which is then
    // part of the run and not a complaint of the program.
    bool TakeMessageBox(const wstring16& strText);
    // The dialog is closing: the result goes into *pResult.
    void Finish(CDialog& dialog, TestReport* pResult);

private:
    static void OnDeadline(HWND, UINT, UINT_PTR, DWORD);
    void Fail(const std::string& strMessage);

    CDialog* m_pDialog = nullptr;
    UINT_PTR m_nDeadlineTimer = 0;
    bool m_bCompleted = false;
    bool m_bKeepRecording = false;
    std::string m_strFailure;  // the text that ended the run, empty while none
};
