// CSpeakerPhoneTestDlg: the template, the beep file, "Start", the timers and
// the ways the dialog ends. The audio's messages are in
// speakerphone_test_dlg_audio.cpp.
#include "checkup/speakerphone_test_dlg.h"

#include <new>

#include "checkup/beep_sound.h"
#include "checkup/capture_buffer.h"
#include "checkup/checkup_resources.h"
#include "checkup/speakerphone_texts.h"
#include "checkup/temp_wave_path.h"
#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "sim/sim.h"

namespace {

// Writes all of the bytes, continuing after short writes.
bool WriteAll(HANDLE hFile, const BYTE* pBytes, DWORD nSize) {
    while (nSize > 0) {
        DWORD nWritten = 0;
        if (!WriteFile(hFile, pBytes, nSize, &nWritten, nullptr) || nWritten == 0 || nWritten > nSize) return false;
        pBytes += nWritten;
        nSize -= nWritten;
    }
    return true;
}

}  // namespace

const DialogTemplate& CSpeakerPhoneTestDlg::Template130() {
    static const DialogTemplate dialog{
        IDD_SPEAKERPHONE_TEST, u"Speakerphone Test", 316, 183, u"MS Shell Dlg", 8, true,
        {
            {IDOK, ControlKind::DefPushButton, u"Exit", 259, 162, 50, 14},
            {IDC_SPEAKERPHONE_TEXT, ControlKind::Static, kSpeakerphoneInstructions, 39, 23, 206, 47},
            {IDC_SPEAKERPHONE_START, ControlKind::PushButton, u"Start", 118, 74, 50, 14},
            {IDC_SPEAKERPHONE_STATUS, ControlKind::Static, u"", 49, 100, 153, 8},
            // Below the status line, clear of the rest: how far the recording is.
            {IDC_SPEAKERPHONE_PROGRESS, ControlKind::Static, u"", 49, 112, 210, 8},
        }};
    return dialog;
}

CSpeakerPhoneTestDlg::CSpeakerPhoneTestDlg(CWnd* pParent) : CDialog(Template130(), pParent) {
    BindControl(IDC_SPEAKERPHONE_START, m_btnStart);
    BindControl(IDC_SPEAKERPHONE_STATUS, m_staticStatus);
    BindControl(IDC_SPEAKERPHONE_PROGRESS, m_staticProgress);
    MapCommand(IDC_SPEAKERPHONE_START, [this] { OnStart(); });
    MapMessage(WM_CAPTURE_COMPLETE, [this](WPARAM wParam, LPARAM lParam) { return OnCaptureComplete(wParam, lParam); });
    MapMessage(WM_APP_PLAYER_EVENT, [this](WPARAM wParam, LPARAM lParam) { return OnPlayerEvent(wParam, lParam); });
}

CSpeakerPhoneTestDlg::~CSpeakerPhoneTestDlg() { DestroyAudio(); }

void CSpeakerPhoneTestDlg::Prepare(ULONG nSpeakerphonePid) {
    const BYTE* pBeep = nullptr;
    DWORD nBeepSize = 0;
    wstring16 strPath;
    if (FindProgramResource(kWaveResourceType, IDR_WAVE_BEEP, &pBeep, &nBeepSize) && MakeTempWavePath(&strPath)) {
        const HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                         FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile != INVALID_HANDLE_VALUE) {
            const bool bWritten = WriteAll(hFile, pBeep, nBeepSize);
            CloseHandle(hFile);
            // A beep cut short would be refused by the player anyway; better no file.
            if (!bWritten) DeleteFileW(strPath.c_str());
        }
    }
    m_strBeepPath = strPath;
    m_nSpeakerphonePid = nSpeakerphonePid;
}

BOOL CSpeakerPhoneTestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bPlaybackRunning = FALSE;
    DestroyAudio();
    m_pAudio = new (std::nothrow) CSpeakerPhoneAudio;
    // The timers died with the last showing's window; this one starts afresh.
    m_nStartTimer = 0;
    m_nBlinkTimer = 0;
    m_bStatusVisible = TRUE;
    return TRUE;
}

// The wait before the beep only gives a person time to get ready; on a
// simulated machine whose sound runs faster it passes as fast.
UINT_PTR CSpeakerPhoneTestDlg::StartDialogTimer(UINT_PTR nIDEvent, UINT nElapse) {
    const double fSpeed = sim::AudioSpeed();
    if (nIDEvent == kStartTimerId && fSpeed > 1.0) nElapse = static_cast<UINT>(nElapse / fSpeed);
    return SetTimer(nIDEvent, nElapse);
}

void CSpeakerPhoneTestDlg::OnStart() {
    m_nStartTimer = StartDialogTimer(kStartTimerId, kStartDelayMs);
    m_btnStart.EnableWindow(FALSE);
}

void CSpeakerPhoneTestDlg::OnTimer(UINT_PTR nIDEvent) {
    if (m_nStartTimer != 0 && nIDEvent == m_nStartTimer) OnStartTimer();
    else if (m_nBlinkTimer != 0 && nIDEvent == m_nBlinkTimer) OnBlinkTimer();
    CDialog::OnTimer(nIDEvent);
}

// The beep and the recording start together, so the recording holds the beep.
void CSpeakerPhoneTestDlg::OnStartTimer() {
    if (m_pAudio) m_pAudio->PlayFile(m_nSpeakerphonePid, GetSafeHwnd(), m_strBeepPath);
    KillTimer(m_nStartTimer);
    m_nStartTimer = 0;
    // Never the last test's file: a recording that cannot be named fails.
    m_strRecordPath.clear();
    m_strWriteProblem.clear();
    const bool bNamed = MakeTempWavePath(&m_strRecordPath);
    if (!bNamed) NoteWriteProblem(TempWaveFolder(), GetLastError());
    const bool bRecording =
        bNamed && m_pAudio && m_pAudio->Record(m_nSpeakerphonePid, GetSafeHwnd(), m_strRecordPath);
    // Nothing records, so nothing would ever report: say so as a recording would.
    if (!bRecording) PostMessage(WM_CAPTURE_COMPLETE, kCaptureFailed, 0);
    m_staticStatus.SetWindowText(kStatusRecording);
    m_nBlinkTimer = StartDialogTimer(kBlinkTimerId, kBlinkPeriodMs);
}

void CSpeakerPhoneTestDlg::OnBlinkTimer() {
    m_bStatusVisible = !m_bStatusVisible;
    m_staticStatus.ShowWindow(m_bStatusVisible ? SW_SHOW : SW_HIDE);
    ShowRecordingProgress();
}

void CSpeakerPhoneTestDlg::OnOK() { EndTest(1); }

// The close box ends the test as "Exit" does; only the result differs.
void CSpeakerPhoneTestDlg::OnCancel() { EndTest(IDCANCEL); }

void CSpeakerPhoneTestDlg::CloseForRemoval() {
    if (GetSafeHwnd() != nullptr) EndTest(1);
}

void CSpeakerPhoneTestDlg::EndTest(int nResult) {
    DestroyAudio();
    StopTimers();
    EndDialog(nResult);
}

void CSpeakerPhoneTestDlg::OnDestroy() {
    DestroyAudio();
    StopTimers();
    CDialog::OnDestroy();
}

void CSpeakerPhoneTestDlg::StopTimers() {
    if (m_nStartTimer != 0) KillTimer(m_nStartTimer);
    if (m_nBlinkTimer != 0) KillTimer(m_nBlinkTimer);
    m_nStartTimer = 0;
    m_nBlinkTimer = 0;
}

void CSpeakerPhoneTestDlg::ShowStatusLine() {
    m_bStatusVisible = TRUE;
    m_staticStatus.EnableWindow(TRUE);
    m_staticStatus.ShowWindow(SW_SHOW);
}
