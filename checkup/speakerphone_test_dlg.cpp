#include "checkup/speakerphone_test_dlg.h"

#include "checkup/checkup_resources.h"

const DialogTemplate& CSpeakerPhoneTestDlg::Template130() {
    static const DialogTemplate dialog{
        IDD_SPEAKERPHONE_TEST, u"Speakerphone Test", 316, 183, u"MS Shell Dlg", 8, true,
        {
            {IDOK, ControlKind::DefPushButton, u"Exit", 259, 162, 50, 14},
            {IDC_SPEAKERPHONE_TEXT, ControlKind::Static, u"The speakerphone test is not available yet in this build.",
             39, 23, 206, 47},
        }};
    return dialog;
}

CSpeakerPhoneTestDlg::CSpeakerPhoneTestDlg(CWnd* pParent) : CDialog(Template130(), pParent) {
    BindControl(IDC_SPEAKERPHONE_TEXT, m_text);
}

void CSpeakerPhoneTestDlg::Prepare(ULONG nSpeakerphonePid) { m_nSpeakerphonePid = nSpeakerphonePid; }

void CSpeakerPhoneTestDlg::CloseForRemoval() {
    if (GetSafeHwnd() != nullptr) EndDialog(1);
}
