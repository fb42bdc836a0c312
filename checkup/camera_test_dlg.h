// The camera test: the live picture of the camera under test, drawn by the
// outside video component into a 640 x 360 frame, pan and tilt steps and a
// zoom slider sent to the camera's capture filter. The main dialog owns one
// and shows it modally as often as the person asks.
#pragma once

#include "checkup/lensview_interfaces.h"
#include "checkup/video_events.h"
#include "platform/dialogs/afxdialogs.h"
#include "platform/dshow/strmif.h"

class CCameraTestDlg : public CDialog, public IVideoEventCallback {
public:
    explicit CCameraTestDlg(CWnd* pParent = nullptr);
    // Gives back the camera control kept from the last showing.
    ~CCameraTestDlg() override;

    // The two camera product IDs the test looks for; given once at start.
    void SetCameraPids(ULONG nCameraPid, ULONG nCameraPidAlt);
    ULONG CameraPid() const { return m_nCameraPid; }
    ULONG CameraPidAlt() const { return m_nCameraPidAlt; }

    static const DialogTemplate& Template129();

    // The component's events change nothing here.
    void OnVideoEvent(unsigned long lEvent) override;

    // For tests: what the dialog holds now.
    bool HasCameraControl() const { return m_pCameraControl != nullptr; }
    bool HasVideoDevice() const { return m_pVideoDevice != nullptr; }
    bool HasPreview() const { return m_pPreview != nullptr; }
    bool HasEventSink() const { return m_pEvents != nullptr; }

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) override;

private:
    void MapHandlers();
    void PlaceVideoFrame();
    HRESULT FindCamera();
    bool OpenIfWanted(ILensDeviceList& list, BSTR bstrPath);
    void SetUpCameraControl();
    void FindCameraControl(IEnumMoniker& monikers);
    void SetUpZoomSlider();
    HRESULT StartPicture();
    HRESULT FailStart();
    void ReleaseCameraControl();
    void Step(LONG lProperty, LONG lValue);

    CStatic m_videoFrame;
    IAMCameraControl* m_pCameraControl = nullptr;
    ILensVideoDevice* m_pVideoDevice = nullptr;
    CVideoEvents* m_pEvents = nullptr;
    ILensPreview* m_pPreview = nullptr;
    ULONG m_nCameraPid = 0;
    ULONG m_nCameraPidAlt = 0;
    CButton m_btnTiltUp;
    CButton m_btnTiltDown;
    CButton m_btnPanRight;
    CButton m_btnPanLeft;
    CSliderCtrl m_sliderZoom;
};
