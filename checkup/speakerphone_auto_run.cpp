/*
 * Drives one unattended speakerphone test. Begin binds the dialog, arms a thread timer for the
 * deadline and posts a Start press. ControlChanged and the deadline call Fail, which keeps the
 * first failure text and posts an Exit press. TakeMessageBox marks completion. On close, Finish
 * stops the timer and either reports the failure or checks the recording file. The timer callback
 * carries no object, so g_pDeadlineRun links it to the run.
 */
#include "checkup/speakerphone_auto_run.h"

#include <cstdio>

#include "checkup/checkup_resources.h"
#include "checkup/recording_check.h"
#include "checkup/speakerphone_test_dlg.h"
#include "checkup/speakerphone_texts.h"

namespace {

// The run the deadline timer belongs to (one at a time, on the UI thread).
CSpeakerphoneAutoRun* g_pDeadlineRun = nullptr;

// Formats one double; anything beyond 63 characters is cut off.
std::string Format(const char* pszFormat, double fValue) {
    char szText[64];
    std::snprintf(szText, sizeof szText, pszFormat, fValue);
    return szText;
}

// Posted, so the dialog closes through its own Exit handling after the current message is done.
void PressExit(CDialog& dialog) { dialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

}  // namespace

CSpeakerphoneAutoRun::~CSpeakerphoneAutoRun() {
    // Clearing the global means a timer message still queued finds no run.
    if (m_nDeadlineTimer != 0) KillTimer(nullptr, m_nDeadlineTimer);
    if (g_pDeadlineRun == this) g_pDeadlineRun = nullptr;
}

void CSpeakerphoneAutoRun::Begin(CDialog& dialog) {
    m_pDialog = &dialog;
    m_bCompleted = false;
    m_strFailure.clear();
    g_pDeadlineRun = this;
    // A window-less timer gets a fresh id from SetTimer, kept only for KillTimer; if it returns 0,
    // no deadline is armed.
    m_nDeadlineTimer = SetTimer(nullptr, 0, kSpeakerphoneAutoDeadlineMs, &CSpeakerphoneAutoRun::OnDeadline);
    // Posted, as a person's press comes after the dialog has appeared.
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_SPEAKERPHONE_START, BN_CLICKED), 0);
}

void CSpeakerphoneAutoRun::OnDeadline(HWND, UINT, UINT_PTR, DWORD) {
    // After Finish, Running is false, so a late deadline does nothing.
    if (g_pDeadlineRun && g_pDeadlineRun->Running())
        g_pDeadlineRun->Fail(Format("no result within %.0f seconds", kSpeakerphoneAutoDeadlineMs / 1000.0));
}

void CSpeakerphoneAutoRun::ControlChanged(CDialog& dialog, int id) {
    if (&dialog != m_pDialog || id != IDC_SPEAKERPHONE_STATUS) return;
    CWnd* pStatus = dialog.GetDlgItem(id);
    if (!pStatus) return;
    const wstring16 strStatus = pStatus->GetWindowText();
    const auto* pTest = dynamic_cast<CSpeakerPhoneTestDlg*>(&dialog);
    // A recording that could not be written is told by where and why.
    if (strStatus == kStatusRecordFailed && pTest && !pTest->WriteProblem().empty()) Fail(pTest->WriteProblem());
    if (strStatus == kStatusRecordFailed || strStatus == kStatusConnectionLost || strStatus == kStatusPlaybackFailed)
        Fail(to_utf8(strStatus));
}

bool CSpeakerphoneAutoRun::TakeMessageBox(const wstring16& strText) {
    if (!Running() || strText != kMsgSpeakerphoneTestComplete) return false;
    m_bCompleted = true;
    return true;
}

void CSpeakerphoneAutoRun::Fail(const std::string& strMessage) {
    // The first failure wins; later ones neither replace its text nor press Exit again.
    if (!m_strFailure.empty() || !m_pDialog) return;
    m_strFailure = strMessage;
    PressExit(*m_pDialog);
}

void CSpeakerphoneAutoRun::Finish(CDialog& dialog, TestReport* pResult) {
    if (&dialog != m_pDialog) return;
    if (m_nDeadlineTimer != 0) KillTimer(nullptr, m_nDeadlineTimer);
    m_nDeadlineTimer = 0;
    m_pDialog = nullptr;
    pResult->details.clear();
    // The outcome starts as Failed, and only a passing recording check changes it.
    pResult->outcome = TestOutcome::Failed;
    if (!m_strFailure.empty() || !m_bCompleted) {
        // Example: Exit pressed before the completion box arrives gives "the test ended before it
        // completed".
        pResult->reason = m_strFailure.empty() ? "the test ended before it completed" : m_strFailure;
        pResult->details.emplace_back("message", pResult->reason);
        return;
    }
    const auto* pTest = dynamic_cast<CSpeakerPhoneTestDlg*>(&dialog);
    // Without a speakerphone dialog the path is empty, and the check then fails as unreadable.
    const wstring16 strPath = pTest ? pTest->RecordPath() : wstring16();
    const RecordingCheck check = CheckRecordingFile(strPath);
    if (m_bKeepRecording) pResult->details.emplace_back("recording", to_utf8(strPath));
    // A length of zero (header refused or file unread) is left out of the details.
    if (check.fSeconds > 0) pResult->details.emplace_back("recording-length", Format("%.3f s", check.fSeconds));
    if (check.bBeepFound) {
        pResult->details.emplace_back("beep", Format("%.3f s", check.fBeepAtSeconds) + " after the start, " +
                                                  Format("%.1f dBFS", check.fBeepLevelDb) + " against room noise of " +
                                                  Format("%.1f dBFS", check.fNoiseLevelDb));
    }
    if (check.Passed()) {
        pResult->outcome = TestOutcome::Passed;
        pResult->reason.clear();
        return;
    }
    pResult->reason = check.strProblem;
    pResult->details.emplace_back("problem", check.strProblem);
}
