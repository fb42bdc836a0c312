// The camera test dialog: its template, start-up, the pan, tilt and zoom
// controls and the teardown. Finding the camera and starting the picture are
// in camera_test_search.cpp and camera_test_picture.cpp.
#include "checkup/camera_test_dlg.h"

#include "checkup/checkup_resources.h"
#include "platform/sync/synch.h"

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;
// How long a pan or tilt step moves the head.
constexpr DWORD kStepMilliseconds = 100;

}  // namespace

const DialogTemplate& CCameraTestDlg::Template129() {
    // 1005 is the sunken static frame the component draws the picture into.
    static const DialogTemplate dialog{
        IDD_CAMERA_TEST, u"Camera Test", 506, 317, u"MS Shell Dlg", 8, true,
        {
            {IDOK, ControlKind::DefPushButton, u"Exit", 449, 296, 50, 14},
            {IDC_VIDEO_FRAME, ControlKind::VideoHost, u"", 79, 7, 314, 186},
            {IDC_TILT_UP, ControlKind::PushButton, u"^", 239, 236, 26, 16},
            {IDC_TILT_DOWN, ControlKind::PushButton, u"v", 240, 262, 26, 16},
            {IDC_PAN_RIGHT, ControlKind::PushButton, u">", 265, 250, 26, 16},
            {IDC_PAN_LEFT, ControlKind::PushButton, u"<", 213, 250, 26, 16},
            {IDC_ZOOM_SLIDER, ControlKind::Trackbar, u"", 335, 247, 144, 15},
            {IDC_ZOOM_LABEL, ControlKind::Static, u"Zoom:", 310, 252, 21, 8},
        }};
    return dialog;
}

CCameraTestDlg::CCameraTestDlg(CWnd* pParent) : CDialog(Template129(), pParent) {
    BindControl(IDC_VIDEO_FRAME, m_videoFrame);
    BindControl(IDC_TILT_UP, m_btnTiltUp);
    BindControl(IDC_TILT_DOWN, m_btnTiltDown);
    BindControl(IDC_PAN_RIGHT, m_btnPanRight);
    BindControl(IDC_PAN_LEFT, m_btnPanLeft);
    BindControl(IDC_ZOOM_SLIDER, m_sliderZoom);
    MapHandlers();
}

CCameraTestDlg::~CCameraTestDlg() { ReleaseCameraControl(); }

void CCameraTestDlg::SetCameraPids(ULONG nCameraPid, ULONG nCameraPidAlt) {
    m_nCameraPid = nCameraPid;
    m_nCameraPidAlt = nCameraPidAlt;
}

// The signs are the camera's: ">" pans with -1, "<" with +1.
void CCameraTestDlg::MapHandlers() {
    MapCommand(IDC_TILT_UP, [this] { Step(CameraControl_TiltRelative, 1); });
    MapCommand(IDC_TILT_DOWN, [this] { Step(CameraControl_TiltRelative, -1); });
    MapCommand(IDC_PAN_RIGHT, [this] { Step(CameraControl_PanRelative, -1); });
    MapCommand(IDC_PAN_LEFT, [this] { Step(CameraControl_PanRelative, 1); });
    MapMessage(WM_NOTIFY, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader != nullptr && pHeader->idFrom == IDC_ZOOM_SLIDER && pHeader->code == NM_CUSTOMDRAW) return 0;
        return DefWindowProcW(GetSafeHwnd(), WM_NOTIFY, wParam, lParam);
    });
}

void CCameraTestDlg::OnVideoEvent(unsigned long) {}

BOOL CCameraTestDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    PlaceVideoFrame();
    if (FAILED(FindCamera())) return FALSE;
    return SUCCEEDED(StartPicture()) ? TRUE : FALSE;
}

// The picture is 640 x 360 pixels whatever the dialog units make of the
// frame: centred across, its top edge where the template put it.
void CCameraTestDlg::PlaceVideoFrame() {
    RECT rcClient{};
    GetClientRect(&rcClient);
    RECT rcFrame{};
    m_videoFrame.GetWindowRect(&rcFrame);
    ScreenToClient(&rcFrame);
    const int x = (rcClient.right - rcClient.left - kPictureWidth) / 2;
    m_videoFrame.MoveWindow(x, rcFrame.top, kPictureWidth, kPictureHeight, TRUE);
}

// Set, wait while the head moves, stop: the dialog does not answer meanwhile.
void CCameraTestDlg::Step(LONG lProperty, LONG lValue) {
    if (m_pCameraControl == nullptr) return;
    m_pCameraControl->Set(lProperty, lValue, 0);
    Sleep(kStepMilliseconds);
    m_pCameraControl->Set(lProperty, 0, 0);
}

// Every notification of the slider, whatever its code, sets the zoom.
void CCameraTestDlg::OnHScroll(UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) {
    if (pSlider == &m_sliderZoom) {
        const auto lPosition = static_cast<LONG>(m_sliderZoom.SendMessage(TBM_GETPOS));
        if (m_pCameraControl != nullptr) m_pCameraControl->Set(CameraControl_Zoom, lPosition, CameraControl_Flags_Manual);
    }
    CDialog::OnHScroll(nSBCode, nPos, pSlider);
}

// The camera control stays for the next showing, which gives it back before
// it searches again.
void CCameraTestDlg::OnDestroy() {
    CDialog::OnDestroy();
    if (m_pPreview != nullptr) {
        m_pPreview->Release();
        m_pPreview = nullptr;
    }
    if (m_pEvents != nullptr) {
        if (m_pVideoDevice != nullptr) m_pEvents->DispEventUnadvise(m_pVideoDevice);
        m_pEvents->m_dwEventCookie = kNotAdvisedCookie;
        m_pEvents->Release();
        m_pEvents = nullptr;
    }
    if (m_pVideoDevice != nullptr) {
        m_pVideoDevice->Release();
        m_pVideoDevice = nullptr;
    }
}

void CCameraTestDlg::ReleaseCameraControl() {
    if (m_pCameraControl == nullptr) return;
    m_pCameraControl->Release();
    m_pCameraControl = nullptr;
}
