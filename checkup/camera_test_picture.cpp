// Starting the camera's picture: the event sink, the renderer attached to
// the video frame, the camera's format and start; and what a failed start
// gives back.
#include "checkup/camera_test_dlg.h"
#include "checkup/checkup_strings.h"
#include "checkup/component_loader.h"

namespace {

constexpr LONG kWidth = 640;
constexpr LONG kHeight = 360;
constexpr LONG kFramesPerSecond = 30;
// The renderer's option the test sets before it starts.
constexpr LONG kPreviewOption = 1;

}  // namespace

HRESULT CCameraTestDlg::StartPicture() {
    if (m_pVideoDevice == nullptr) return E_FAIL;
    m_pEvents = new CVideoEvents();
    m_pEvents->m_pCallback = this;
    m_pEvents->AddRef();
    m_pEvents->DispEventAdvise(m_pVideoDevice);
    if (FAILED(CreateLensViewObject(CLSID_LensPreview, IID_ILensPreview, reinterpret_cast<void**>(&m_pPreview))))
        m_pPreview = nullptr;
    if (m_pPreview != nullptr) m_pPreview->SetOption(kPreviewOption);
    m_pVideoDevice->SetFormat(kWidth, kHeight, kFramesPerSecond);
    if (m_pPreview != nullptr) {
        if (m_pPreview->Initialize() < 0) return E_FAIL;
        if (m_pPreview->Attach(m_videoFrame.GetSafeHwnd(), 0, 0, kWidth, kHeight, 0, 0, m_pVideoDevice) < 0)
            return E_FAIL;
    }
    if (m_pVideoDevice->Start() == S_OK) return S_OK;
    return FailStart();
}

// What was given back is forgotten at once, so the teardown cannot give it
// back a second time.
HRESULT CCameraTestDlg::FailStart() {
    if (m_pPreview != nullptr) {
        m_pPreview->Release();
        m_pPreview = nullptr;
    }
    m_pEvents->DispEventUnadvise(m_pVideoDevice);
    m_pEvents->m_dwEventCookie = kNotAdvisedCookie;
    m_pEvents->Release();
    m_pEvents = nullptr;
    m_pVideoDevice->Release();
    m_pVideoDevice = nullptr;
    AfxMessageBox(kMsgCameraNotConnected);
    EndDialog(1);
    return E_FAIL;
}
