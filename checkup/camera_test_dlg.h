// The camera test dialog. This build has no camera picture or controls yet:
// the dialog says so plainly and offers only "Exit".
#pragma once

#include "platform/dialogs/afxdialogs.h"

class CCameraTestDlg : public CDialog {
public:
    explicit CCameraTestDlg(CWnd* pParent = nullptr);

    // The two camera product IDs the test looks for; given once at start.
    void SetCameraPids(ULONG nCameraPid, ULONG nCameraPidAlt);
    ULONG CameraPid() const { return m_nCameraPid; }
    ULONG CameraPidAlt() const { return m_nCameraPidAlt; }

    static const DialogTemplate& Template129();

private:
    CStatic m_videoFrame;
    ULONG m_nCameraPid = 0;
    ULONG m_nCameraPidAlt = 0;
};
