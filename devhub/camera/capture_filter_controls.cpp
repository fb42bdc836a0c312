/*
 * Reaches a camera's capture filter through the camera object: its path, or its friendly name when
 * there is no path, picks the video input device. The filter is bound afresh on each call. The
 * video proc amp and camera control getters and setters go through WithFilterInterface, so each
 * call opens the filter, queries one interface, makes its calls and releases everything. The
 * setters read the current state first so that only the part being changed differs. A filter's
 * property pages can also be shown in a frame.
 */
#include "devhub/camera/capture_filter_controls.h"

#include "devhub/camera/device_interface_path.h"
#include "devhub/camera/video_input_monikers.h"
#include "platform/com/com_memory.h"
#include "platform/com/ocidl.h"
#include "platform/com/olectl.h"
#include "platform/dshow/strmif.h"
#include "platform/windows/winuser.h"

namespace {

constexpr LONG kFlagsAuto = 1;
constexpr LONG kFlagsManual = 2;

// A camera's name or path from the camera object; empty when it has none.
template <typename Query>
wstring16 ReadText(Query query) {
    WCHAR szText[MAX_PATH] = {};
    // The buffer size in words is passed to the query.
    OrvULong ulWords = MAX_PATH;
    if (query(szText, &ulWords) != 0) return {};
    // Terminated by force in case the query filled the whole buffer.
    szText[MAX_PATH - 1] = 0;
    return szText;
}

// Calls fn with the filter's interface I; E_FAIL without filter or interface.
template <typename I, typename Fn>
HRESULT WithFilterInterface(IOrvVideoDevice* pDevice, LONG lDeviceId, Fn&& fn) {
    IUnknown* pFilter = nullptr;
    if (FAILED(FindCaptureFilterByName(pDevice, lDeviceId, &pFilter)) || pFilter == nullptr) return E_FAIL;
    I* pInterface = nullptr;
    // Each interface type supplies its own kIID.
    HRESULT hr = pFilter->QueryInterface(I::kIID, reinterpret_cast<void**>(&pInterface));
    pFilter->Release();
    if (FAILED(hr) || pInterface == nullptr) return E_FAIL;
    hr = fn(pInterface);
    pInterface->Release();
    return hr;
}

template <typename I>
HRESULT GetRangeOf(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plMin, LONG* plMax, LONG* plStep,
                   LONG* plDefault) {
    if (plMin == nullptr || plMax == nullptr || plStep == nullptr || plDefault == nullptr) return E_POINTER;
    return WithFilterInterface<I>(pDevice, lDeviceId, [&](I* pControl) {
        LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0, lCaps = 0;
        const HRESULT hrRange = pControl->GetRange(lControl, &lMin, &lMax, &lStep, &lDefault, &lCaps);
        *plMin = SUCCEEDED(hrRange) ? lMin : 0;
        *plMax = SUCCEEDED(hrRange) ? lMax : 0;
        *plStep = SUCCEEDED(hrRange) ? lStep : 0;
        *plDefault = SUCCEEDED(hrRange) ? lDefault : 0;
        if (FAILED(hrRange)) return hrRange;
        LONG lValue = 0, lFlags = 0;
        // The control's value is read and thrown away; its result decides the call, so a control
        // whose value cannot be read fails even though its range was written.
        return pControl->Get(lControl, &lValue, &lFlags);
    });
}

template <typename I>
HRESULT GetValueOf(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plValue, LONG* plFlags) {
    return WithFilterInterface<I>(pDevice, lDeviceId, [&](I* pControl) {
        LONG lValue = 0, lFlags = 0;
        const HRESULT hr = pControl->Get(lControl, &lValue, &lFlags);
        if (SUCCEEDED(hr)) {
            // Either output may be null; the value and auto getters each ask for only one.
            if (plValue) *plValue = lValue;
            if (plFlags) *plFlags = lFlags;
        }
        return hr;
    });
}

}  // namespace

HRESULT FindCaptureFilterByName(IOrvVideoDevice* pDevice, LONG lDeviceId, IUnknown** ppFilter) {
    if (pDevice == nullptr || ppFilter == nullptr) return E_POINTER;
    *ppFilter = nullptr;
    const wstring16 name = ReadText([&](WCHAR* psz, OrvULong* pWords) {
        return pDevice->GetDeviceFriendlyName(lDeviceId, psz, pWords);
    });
    const wstring16 path = ReadText([&](WCHAR* psz, OrvULong* pWords) {
        return pDevice->GetDevicePath(lDeviceId, psz, pWords);
    });
    // With neither a name nor a path there is nothing to match.
    if (name.empty() && path.empty()) return E_FAIL;
    HRESULT hrFound = E_FAIL;
    bool bMatched = false;
    const HRESULT hrWalk = ForEachVideoInput([&](const VideoInputMoniker& device) {
        // The path is preferred; the case-insensitive friendly-name match is used only when the
        // camera object gives no path.
        const bool bSame = !path.empty() ? IsSameDeviceInterface(device.devicePath.c_str(), path.c_str())
                                         : wstr_iequal(device.friendlyName, name);
        if (!bSame) return false;
        // Only the first match is bound; a later one means the first failed.
        if (bMatched) {
            hrFound = E_FAIL;
            return false;
        }
        bMatched = true;
        IBaseFilter* pBase = nullptr;
        hrFound = device.pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pBase));
        if (FAILED(hrFound) || pBase == nullptr) return false;
        hrFound = pBase->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppFilter));
        pBase->Release();
        return SUCCEEDED(hrFound);
    });
    // Any walk result other than S_OK, including other success codes, gives E_FAIL.
    if (hrWalk != S_OK) return E_FAIL;
    return hrFound;
}

HRESULT GetVideoProcAmpRange(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plMin, LONG* plMax,
                             LONG* plStep, LONG* plDefault) {
    return GetRangeOf<IAMVideoProcAmp>(pDevice, lDeviceId, lControl, plMin, plMax, plStep, plDefault);
}

HRESULT GetVideoProcAmpValue(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plValue) {
    if (plValue == nullptr) return E_POINTER;
    return GetValueOf<IAMVideoProcAmp>(pDevice, lDeviceId, lControl, plValue, nullptr);
}

HRESULT GetVideoProcAmpAuto(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plIsAuto) {
    if (plIsAuto == nullptr) return E_POINTER;
    LONG lFlags = 0;
    const HRESULT hr = GetValueOf<IAMVideoProcAmp>(pDevice, lDeviceId, lControl, nullptr, &lFlags);
    // The auto bit gives 1 or 0.
    if (SUCCEEDED(hr)) *plIsAuto = lFlags & kFlagsAuto;
    return hr;
}

HRESULT SetVideoProcAmpValue(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lValue) {
    return WithFilterInterface<IAMVideoProcAmp>(pDevice, lDeviceId, [&](IAMVideoProcAmp* pControl) {
        LONG lCurrent = 0, lFlags = 0;
        const HRESULT hr = pControl->Get(lControl, &lCurrent, &lFlags);
        if (FAILED(hr)) return hr;
        // The current flags are passed back, so the auto or manual mode stays as it was.
        return pControl->Set(lControl, lValue, lFlags);
    });
}

HRESULT SetVideoProcAmpAuto(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lAuto) {
    return WithFilterInterface<IAMVideoProcAmp>(pDevice, lDeviceId, [&](IAMVideoProcAmp* pControl) {
        LONG lCurrent = 0, lFlags = 0;
        const HRESULT hr = pControl->Get(lControl, &lCurrent, &lFlags);
        if (FAILED(hr)) return hr;
        // The current value is kept; lAuto 1 selects auto, and any other value, 0 or 2 for
        // example, selects manual.
        return pControl->Set(lControl, lCurrent, lAuto == 1 ? kFlagsAuto : kFlagsManual);
    });
}

HRESULT GetFilterCameraControlRange(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plMin,
                                    LONG* plMax, LONG* plStep, LONG* plDefault) {
    return GetRangeOf<IAMCameraControl>(pDevice, lDeviceId, lControl, plMin, plMax, plStep, plDefault);
}

HRESULT GetFilterCameraControl(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plValue) {
    if (plValue == nullptr) return E_POINTER;
    return GetValueOf<IAMCameraControl>(pDevice, lDeviceId, lControl, plValue, nullptr);
}

HRESULT SetFilterCameraControl(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lValue) {
    return WithFilterInterface<IAMCameraControl>(pDevice, lDeviceId, [&](IAMCameraControl* pControl) {
        // Always sets manual mode.
        return pControl->Set(lControl, lValue, kFlagsManual);
    });
}

HRESULT ShowFilterPropertyFrame(IUnknown* pFilter) {
    if (pFilter == nullptr) return E_POINTER;
    ISpecifyPropertyPages* pSpecify = nullptr;
    if (FAILED(pFilter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pSpecify))) ||
        pSpecify == nullptr) {
        return E_FAIL;
    }
    // Zeroed first: a failed GetPages must leave nothing to free.
    CAUUID pages{0, nullptr};
    HRESULT hr = pSpecify->GetPages(&pages);
    if (SUCCEEDED(hr) && pages.cElems > 0 && pages.pElems != nullptr) {
        // A modal frame owned by the desktop window at 30, 30 for this one filter; the call
        // returns once the frame is closed.
        hr = OleCreatePropertyFrame(GetDesktopWindow(), 30, 30, nullptr, 1, &pFilter, pages.cElems, pages.pElems, 0, 0,
                                    nullptr);
    }
    // Freed on every path; after a failed GetPages the pointer is still null, which CoTaskMemFree
    // ignores.
    CoTaskMemFree(pages.pElems);
    pSpecify->Release();
    return hr;
}
