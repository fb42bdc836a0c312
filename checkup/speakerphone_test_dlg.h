// The speakerphone test dialog. This build has no beep, recording or playback
// yet: the dialog says so plainly and offers only "Exit".
#pragma once

#include "platform/dialogs/afxdialogs.h"

class CSpeakerPhoneTestDlg : public CDialog {
public:
    explicit CSpeakerPhoneTestDlg(CWnd* pParent = nullptr);

    // Stores the speakerphone's product ID; called once per program run.
    void Prepare(ULONG nSpeakerphonePid);
    ULONG SpeakerphonePid() const { return m_nSpeakerphonePid; }

    // The speakerphone went away: end the dialog with result 1 when it is
    // open, otherwise nothing.
    void CloseForRemoval();

    static const DialogTemplate& Template130();

private:
    CStatic m_text;
    ULONG m_nSpeakerphonePid = 0;
};
