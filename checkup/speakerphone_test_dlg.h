// The speakerphone test: "Start" waits three seconds, then plays a beep on
// the speakerphone's loudspeaker and records fifteen seconds from its
// microphone (the status line blinks meanwhile), plays the recording back
// on the loudspeaker and, once it has been heard, says the test is
// complete and closes. The main dialog prepares it once (which writes the
// beep file) and shows it modally; the speakerphone's removal closes it.
//
// However it ends ("Exit", the close box, the removal), the recording and
// the playback stop, its timers die and nothing of this showing reaches the
// next one.
#pragma once

#include <string>

#include "checkup/speakerphone_audio.h"
#include "platform/dialogs/afxdialogs.h"

class CSpeakerPhoneTestDlg : public CDialog {
public:
    static constexpr UINT_PTR kStartTimerId = 1000;
    static constexpr UINT kStartDelayMs = 3000;
    static constexpr UINT_PTR kBlinkTimerId = 1001;
    static constexpr UINT kBlinkPeriodMs = 500;

    explicit CSpeakerPhoneTestDlg(CWnd* pParent = nullptr);
    ~CSpeakerPhoneTestDlg() override;

    // Writes the beep file and keeps the product ID; once per program run.
    void Prepare(ULONG nSpeakerphonePid);
    ULONG SpeakerphonePid() const { return m_nSpeakerphonePid; }

    // The speakerphone went away: when the dialog is open, stop the audio
    // and end it with result 1; otherwise nothing.
    void CloseForRemoval();

    static const DialogTemplate& Template130();

    // The files of the test (empty until made).
    const wstring16& BeepPath() const { return m_strBeepPath; }
    const wstring16& RecordPath() const { return m_strRecordPath; }
    // Why the recording could not be written (where, and the reason); empty
    // when nothing stood in its way.
    const std::string& WriteProblem() const { return m_strWriteProblem; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;      // "Exit"
    void OnCancel() override;  // the close box
    void OnDestroy() override;
    // Arms one of the dialog's timers; returns its ID (0 on failure). Tests
    // override it to run the timers faster.
    virtual UINT_PTR StartDialogTimer(UINT_PTR nIDEvent, UINT nElapse);

private:
    void OnStart();
    void OnStartTimer();
    void OnBlinkTimer();
    LRESULT OnCaptureComplete(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
    void EndTest(int nResult);
    void DestroyAudio();
    void RemoveUnwrittenRecording();
    void StopTimers();
    void ShowStatusLine();
    void ShowRecordingProgress();
    void NoteWriteProblem(const wstring16& strWhere, DWORD dwError);

    ULONG m_nSpeakerphonePid = 0;
    UINT_PTR m_nStartTimer = 0;
    UINT_PTR m_nBlinkTimer = 0;
    BOOL m_bStatusVisible = TRUE;
    CSpeakerPhoneAudio* m_pAudio = nullptr;
    wstring16 m_strBeepPath;
    wstring16 m_strRecordPath;
    std::string m_strWriteProblem;
    BOOL m_bPlaybackRunning = FALSE;
    CButton m_btnStart;
    CStatic m_staticStatus;
    CStatic m_staticProgress;
};
