// The about box: program name, version and the vendor notice.
#pragma once

#include "platform/dialogs/afxdialogs.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);
    static const DialogTemplate& Template100();
};
