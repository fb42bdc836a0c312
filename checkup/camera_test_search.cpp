// Finding the camera under test: the video component's device list for the
// picture, the media framework's video input devices for the camera control.
#include "checkup/camera_paths.h"
#include "checkup/camera_test_dlg.h"
#include "checkup/component_loader.h"
#include "platform/com/com_runtime.h"

namespace {

// Lower-cases a component string in place (it keeps its length).
void LowerInPlace(BSTR bstr) {
    for (UINT i = 0, n = SysStringLen(bstr); i < n; ++i)
        if (bstr[i] >= u'A' && bstr[i] <= u'Z') bstr[i] = static_cast<OLECHAR>(bstr[i] - u'A' + u'a');
}

// The product ID in the moniker's "DevicePath", 0 when it cannot be read.
ULONG MonikerProductId(IMoniker& moniker) {
    IPropertyBag* pBag = nullptr;
    if (FAILED(moniker.BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&pBag))) ||
        pBag == nullptr)
        return 0;
    VARIANT value;
    VariantInit(&value);
    ULONG nPid = 0;
    if (SUCCEEDED(pBag->Read(u"DevicePath", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
        LowerInPlace(value.bstrVal);
        nPid = ProductIdInDevicePath(wstring16_view(value.bstrVal, SysStringLen(value.bstrVal)));
    }
    VariantClear(&value);
    pBag->Release();
    return nPid;
}

}  // namespace

// A camera control from an earlier showing goes first, so that a search
// that fails leaves the buttons with nothing to move.
HRESULT CCameraTestDlg::FindCamera() {
    CWaitCursor wait;
    ReleaseCameraControl();
    ILensDeviceList* pList = nullptr;
    if (FAILED(CreateLensViewObject(CLSID_LensDeviceList, IID_ILensDeviceList, reinterpret_cast<void**>(&pList))) ||
        pList == nullptr)
        return E_FAIL;
    LONG lCount = 0;
    if (pList->GetCount(&lCount) < 0 || lCount <= 0) {
        pList->Release();
        return E_FAIL;
    }
    bool bFound = false;
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        BSTR bstrName = nullptr;
        BSTR bstrPath = nullptr;
        LONG lUnused = 0;
        const HRESULT hr = pList->GetItem(lIndex, &bstrName, &bstrPath, &lUnused);
        bool bTried = false;
        if (hr == S_OK && bstrPath != nullptr) {
            LowerInPlace(bstrPath);
            bTried = OpenIfWanted(*pList, bstrPath);
            bFound = bTried && m_pCameraControl != nullptr;
        }
        SysFreeString(bstrName);
        SysFreeString(bstrPath);
        if (bTried) break;
    }
    pList->Release();
    return bFound ? S_OK : E_FAIL;
}

// True when the path is a camera under test (whether it opened or not).
bool CCameraTestDlg::OpenIfWanted(ILensDeviceList& list, BSTR bstrPath) {
    const wstring16_view path(bstrPath, SysStringLen(bstrPath));
    if (path.find(kMakerVendorInPath) == wstring16_view::npos) return false;
    const ULONG nPid = ProductIdInListPath(path);
    if (nPid != m_nCameraPid && nPid != m_nCameraPidAlt) return false;
    ILensVideoDevice* pDevice = nullptr;
    const HRESULT hr = list.OpenDevice(bstrPath, &pDevice);
    // An open that fails is not trusted with whatever it handed out.
    if (SUCCEEDED(hr) && pDevice != nullptr) {
        m_pVideoDevice = pDevice;
        SetUpCameraControl();
    }
    return true;
}

void CCameraTestDlg::SetUpCameraControl() {
    ReleaseCameraControl();
    ICreateDevEnum* pDevEnum = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&pDevEnum))) ||
        pDevEnum == nullptr)
        return;
    IEnumMoniker* pMonikers = nullptr;
    // An empty category answers S_FALSE without an enumerator.
    if (pDevEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &pMonikers, 0) == S_OK && pMonikers != nullptr) {
        FindCameraControl(*pMonikers);
        if (m_pCameraControl != nullptr) SetUpZoomSlider();
        pMonikers->Release();
    }
    pDevEnum->Release();
}

void CCameraTestDlg::FindCameraControl(IEnumMoniker& monikers) {
    IMoniker* pMoniker = nullptr;
    while (m_pCameraControl == nullptr && monikers.Next(1, &pMoniker, nullptr) == S_OK && pMoniker != nullptr) {
        const ULONG nPid = MonikerProductId(*pMoniker);
        if (nPid != 0 && (nPid == m_nCameraPid || nPid == m_nCameraPidAlt)) {
            IBaseFilter* pFilter = nullptr;
            if (SUCCEEDED(pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter))) &&
                pFilter != nullptr) {
                IAMCameraControl* pControl = nullptr;
                if (SUCCEEDED(pFilter->QueryInterface(IID_IAMCameraControl, reinterpret_cast<void**>(&pControl))))
                    m_pCameraControl = pControl;
                pFilter->Release();
            }
        }
        pMoniker->Release();
        pMoniker = nullptr;
    }
}

void CCameraTestDlg::SetUpZoomSlider() {
    LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0, lCaps = 0;
    if (FAILED(m_pCameraControl->GetRange(CameraControl_Zoom, &lMin, &lMax, &lStep, &lDefault, &lCaps))) {
        m_sliderZoom.EnableWindow(FALSE);
        return;
    }
    LONG lValue = 0, lFlags = 0;
    m_pCameraControl->Get(CameraControl_Zoom, &lValue, &lFlags);
    m_sliderZoom.EnableWindow(TRUE);
    m_sliderZoom.SetRange(lMin, lMax, FALSE);
    m_sliderZoom.SendMessage(TBM_SETLINESIZE, 0, lStep);
    m_sliderZoom.SendMessage(TBM_SETPAGESIZE, 0, (lMax - lMin) / 10);
    m_sliderZoom.SendMessage(TBM_SETPOS, TRUE, lValue);
}
