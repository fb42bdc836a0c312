#include "checkup/camera_test_dlg.h"

#include "checkup/checkup_resources.h"

const DialogTemplate& CCameraTestDlg::Template129() {
    static const DialogTemplate dialog{
        IDD_CAMERA_TEST, u"Camera Test", 506, 317, u"MS Shell Dlg", 8, true,
        {
            {IDOK, ControlKind::DefPushButton, u"Exit", 449, 296, 50, 14},
            // The frame the picture will be drawn into carries the notice for now.
            {IDC_VIDEO_FRAME, ControlKind::Static, u"The camera test is not available yet in this build.", 79, 7,
             314, 186},
        }};
    return dialog;
}

CCameraTestDlg::CCameraTestDlg(CWnd* pParent) : CDialog(Template129(), pParent) {
    BindControl(IDC_VIDEO_FRAME, m_videoFrame);
}

void CCameraTestDlg::SetCameraPids(ULONG nCameraPid, ULONG nCameraPidAlt) {
    m_nCameraPid = nCameraPid;
    m_nCameraPidAlt = nCameraPidAlt;
}
