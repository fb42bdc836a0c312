// CSpeakerPhoneTestDlg: what the recording and the player report, and the
// end of the audio engine.
#include "checkup/recording_progress.h"
#include "checkup/speakerphone_test_dlg.h"
#include "checkup/speakerphone_texts.h"
#include "checkup/write_problem.h"
#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

LRESULT CSpeakerPhoneTestDlg::OnCaptureComplete(WPARAM wParam, LPARAM lParam) {
    ShowRecordingProgress();
    wstring16 strText;
    switch (wParam) {
    case kCaptureDone:
        if (m_pAudio) m_pAudio->StopRecording();
        if (m_pAudio && m_pAudio->PlayFile(m_nSpeakerphonePid, GetSafeHwnd(), m_strRecordPath)) {
            if (lParam != 0) strText = kStatusPlayback;
            m_bPlaybackRunning = TRUE;
        } else {
            strText = kStatusPlaybackFailed;
        }
        break;
    case kCaptureFailed:
        if (m_pAudio && m_pAudio->RecordingSaveError() != ERROR_SUCCESS)
            NoteWriteProblem(m_strRecordPath, m_pAudio->RecordingSaveError());
        if (m_pAudio) m_pAudio->StopRecording();
        strText = kStatusRecordFailed;
        break;
    case kCaptureDeviceLost:
        if (m_pAudio) m_pAudio->StopRecording();
        strText = kStatusConnectionLost;
        break;
    default: break;
    }
    if (wParam != kCaptureDone) RemoveUnwrittenRecording();
    if (m_nBlinkTimer != 0) KillTimer(m_nBlinkTimer);
    m_nBlinkTimer = 0;
    if (!strText.empty()) m_staticStatus.SetWindowText(strText);
    // The blink may have stopped in its hidden phase: the result is shown.
    ShowStatusLine();
    return 1;
}

LRESULT CSpeakerPhoneTestDlg::OnPlayerEvent(WPARAM wParam, LPARAM) {
    BOOL bEnded = FALSE;
    HRESULT hr = S_OK;
    CPlayer* pPlayer = m_pAudio ? m_pAudio->Player() : nullptr;
    if (pPlayer) hr = pPlayer->HandleEvent(wParam, &bEnded);
    else if (wParam) reinterpret_cast<IUnknown*>(wParam)->Release();  // the message's reference, with nobody to take it
    if (!m_bPlaybackRunning) return 0;  // the beep's events end here
    if (FAILED(hr)) {
        // The playback will never reach its end: the user leaves with "Exit".
        m_bPlaybackRunning = FALSE;
        m_staticStatus.SetWindowText(kStatusPlaybackFailed);
        ShowStatusLine();
        return 1;
    }
    if (!bEnded) {
        m_staticStatus.EnableWindow(TRUE);
        return 1;
    }
    AfxMessageBox(kMsgSpeakerphoneTestComplete);
    m_bPlaybackRunning = FALSE;
    EndDialog(1);
    return 1;
}

// Stops the recording and the player; events the player posted and nobody
// handled yet give back their references.
void CSpeakerPhoneTestDlg::DestroyAudio() {
    const bool bHadAudio = m_pAudio != nullptr;
    delete m_pAudio;
    m_pAudio = nullptr;
    if (bHadAudio) RemoveUnwrittenRecording();
    const HWND hWnd = GetSafeHwnd();
    if (hWnd == nullptr) return;
    MSG msg{};
    while (PeekMessageW(&msg, hWnd, WM_APP_PLAYER_EVENT, WM_APP_PLAYER_EVENT, PM_REMOVE))
        if (msg.wParam) reinterpret_cast<IUnknown*>(msg.wParam)->Release();
}

// The recording's name was claimed with an empty file; a recording that
// never got written leaves no empty file behind. A written one stays.
void CSpeakerPhoneTestDlg::RemoveUnwrittenRecording() {
    if (m_strRecordPath.empty()) return;
    const HANDLE hFile = CreateFileW(m_strRecordPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size{};
    const bool bEmpty = GetFileSizeEx(hFile, &size) && size.QuadPart == 0;
    CloseHandle(hFile);
    if (bEmpty) DeleteFileW(m_strRecordPath.c_str());
}

// The status line keeps "Record failed."; the line below it says where the
// recording could not be written and why, since the device is not to blame.
void CSpeakerPhoneTestDlg::NoteWriteProblem(const wstring16& strWhere, DWORD dwError) {
    m_strWriteProblem = RecordingWriteProblem(strWhere, dwError);
    std::string strShown = m_strWriteProblem + ".";
    strShown[0] = 'T';
    m_staticProgress.SetWindowText(to_wide(strShown));
}

void CSpeakerPhoneTestDlg::ShowRecordingProgress() {
    CaptureProgress progress;
    if (!m_pAudio || !m_pAudio->RecordingProgress(&progress)) return;
    const wstring16 strText = RecordingProgressText(progress);
    if (!strText.empty()) m_staticProgress.SetWindowText(strText);
}
