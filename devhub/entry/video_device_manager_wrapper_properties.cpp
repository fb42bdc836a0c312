// CVideoDeviceManagerWrapper's property slots: routing between the camera
// manager, the capture filter and the camera-control cache, and the
// three-byte setting.
#include "devhub/camera/capture_filter_controls.h"
#include "devhub/entry/video_device_manager_wrapper.h"

namespace {

// Folds a status into the public 0 or -1: every negative status becomes -1, and zero or any
// positive success code becomes 0.
LONG ToPublic(LONG lResult) { return lResult < 0 ? -1 : 0; }

constexpr ULONG kMakerVendorId = 0x2F7A;
constexpr LONG kImageCategory = 1;
constexpr LONG kLensCategory = 2;
constexpr LONG kCameraControlCategory = 3;
constexpr LONG kDriverCategory = 0;
// Category 6 holds the three-byte setting in one of two forms, property 4 or property 0;
// PackedSettingProperty tries 4 first.
constexpr LONG kPackedCategory = 6;
constexpr LONG kPackedOldProperty = 0;
constexpr LONG kPackedNewProperty = 4;
// Category 1 property 4 maps to the same control as property 3 but reads and writes its automatic
// flag instead of its value.
constexpr LONG kWhiteBalanceAutoProperty = 4;

// Category 1 properties 0 to 4 as the processing amplifier's controls:
// brightness, contrast, saturation, white balance, white balance again
// (its automatic flag).
constexpr LONG kImageControls[] = {0, 1, 3, 7, 7};
// Category 2 properties 52 to 54: pan, tilt, zoom.
constexpr LONG kLensControls[] = {0, 1, 3};

// The 0 to 4 bound keeps lProperty a valid index into the five entries of kImageControls; property
// 3, for example, selects control 7.
bool IsImageProperty(LONG lCategory, LONG lProperty) {
    return lCategory == kImageCategory && lProperty >= 0 && lProperty <= 4;
}
// The 52 to 54 bound keeps lProperty - 52 inside kLensControls: property 53 gives index 1.
bool IsLensProperty(LONG lCategory, LONG lProperty) {
    return lCategory == kLensCategory && lProperty >= 52 && lProperty <= 54;
}

}  // namespace

// True only when the query succeeds and reports exactly 1; a failed query, as for an unknown
// camera, counts as not generic, so callers take their other path.
bool CVideoDeviceManagerWrapper::IsUvc(LONG lDeviceId) {
    BYTE bIsUvc = 0;
    return IsUvcDevice(lDeviceId, &bIsUvc) == 0 && bIsUvc == 1;
}

bool CVideoDeviceManagerWrapper::ReadIds(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    // Zeroed first: the core leaves them as they are for a device it does
    // not know.
    *pVid = *pPid = *pRev = 0;
    return GetDeviceVidPidRev(lDeviceId, pVid, pPid, pRev) == 0;
}

// Any failure gives an empty path, which callers hand to the cache as a null pointer.
wstring16 CVideoDeviceManagerWrapper::DevicePathOf(LONG lDeviceId) {
    WCHAR szPath[MAX_PATH] = {};
    ULONG ulWords = MAX_PATH;
    if (GetDevicePath(lDeviceId, szPath, &ulWords) != 0) return {};
    // Forces a terminator in case the core filled all MAX_PATH words without one.
    szPath[MAX_PATH - 1] = 0;
    return szPath;
}

// Routes image and lens controls of generic-driver cameras to the capture filter, all of category
// 3 to the filter's camera-control ranges for any camera, the rest to the camera manager.
LONG CVideoDeviceManagerWrapper::GetDevicePropertyAttributes(LONG lDeviceId, LONG lCategory, LONG lProperty,
                                                             LONG* plMin, LONG* plMax, LONG* plStep,
                                                             LONG* plDefault) {
    // Checked first, so even slots served by the filter answer -1 until the first RegisterCallback
    // has bound the camera manager.
    if (Manager() == nullptr) return -1;
    if (IsImageProperty(lCategory, lProperty) && IsUvc(lDeviceId)) {
        if (FAILED(GetVideoProcAmpRange(this, lDeviceId, kImageControls[lProperty], plMin, plMax, plStep, plDefault)))
            return -1;
        // The automatic flag is a switch, so the range read for the shared control is replaced by
        // 0 to 1, step 1, default 1, once that read succeeded.
        if (lProperty == kWhiteBalanceAutoProperty) {
            *plMin = 0;
            *plMax = 1;
            *plStep = 1;
            *plDefault = 1;
        }
        return 0;
    }
    if (IsLensProperty(lCategory, lProperty) && IsUvc(lDeviceId)) {
        return ToPublic(
            GetFilterCameraControlRange(this, lDeviceId, kLensControls[lProperty - 52], plMin, plMax, plStep, plDefault));
    }
    // No generic-driver check here, and lProperty is passed on as the control number unchanged.
    if (lCategory == kCameraControlCategory)
        return ToPublic(GetFilterCameraControlRange(this, lDeviceId, lProperty, plMin, plMax, plStep, plDefault));
    return WithManager([&](IVideoDeviceManager* p) {
        return p->GetDevicePropertyAttributes(lDeviceId, lCategory, lProperty, plMin, plMax, plStep, plDefault);
    });
}

LONG CVideoDeviceManagerWrapper::GetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty,
                                                       LONG* plValue) {
    if (Manager() == nullptr) return -1;
    // Properties 9 to 12 become extension values 1 to 4 (11 gives 3); the cache's status is
    // returned without folding to 0 or -1.
    if (lCategory == kDriverCategory) {
        // The maker's extension unit A; nothing else of category 0.
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        if (!ReadIds(lDeviceId, &ulVid, &ulPid, &ulRev) || ulVid != kMakerVendorId) return -1;
        if (lProperty < 9 || lProperty > 12) return -1;
        const wstring16 path = DevicePathOf(lDeviceId);
        // Recorded before the cache call so that this camera's removal drops what the cache then
        // holds.
        UseCacheFor(lDeviceId);
        return m_cache.ReadExtensionValue(ulPid, path.empty() ? nullptr : path.c_str(), lProperty - 8, plValue);
    }
    if (IsImageProperty(lCategory, lProperty) && IsUvc(lDeviceId)) {
        if (lProperty == kWhiteBalanceAutoProperty)
            return ToPublic(GetVideoProcAmpAuto(this, lDeviceId, kImageControls[lProperty], plValue));
        return ToPublic(GetVideoProcAmpValue(this, lDeviceId, kImageControls[lProperty], plValue));
    }
    if (IsLensProperty(lCategory, lProperty) && IsUvc(lDeviceId))
        return ToPublic(GetFilterCameraControl(this, lDeviceId, kLensControls[lProperty - 52], plValue));
    return WithManager(
        [&](IVideoDeviceManager* p) { return p->GetDeviceLONGProperty(lDeviceId, lCategory, lProperty, plValue); });
}

// Unlike the read, writes of categories 0 and 3 are not diverted: everything but the
// generic-driver image and lens controls goes to the camera manager.
LONG CVideoDeviceManagerWrapper::SetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG lValue) {
    if (Manager() == nullptr) return -1;
    if (IsImageProperty(lCategory, lProperty) && IsUvc(lDeviceId)) {
        if (lProperty == kWhiteBalanceAutoProperty)
            return ToPublic(SetVideoProcAmpAuto(this, lDeviceId, kImageControls[lProperty], lValue));
        return ToPublic(SetVideoProcAmpValue(this, lDeviceId, kImageControls[lProperty], lValue));
    }
    if (IsLensProperty(lCategory, lProperty) && IsUvc(lDeviceId))
        return ToPublic(SetFilterCameraControl(this, lDeviceId, kLensControls[lProperty - 52], lValue));
    return WithManager(
        [&](IVideoDeviceManager* p) { return p->SetDeviceLONGProperty(lDeviceId, lCategory, lProperty, lValue); });
}

// Goes through the public slot, so the query takes its routing and its -1 before the camera
// manager is bound.
LONG CVideoDeviceManagerWrapper::IsPackedSettingSupported(LONG lDeviceId, BYTE* pbSupported) {
    return IsDevicePropertySupported(lDeviceId, kPackedCategory, kPackedOldProperty, pbSupported);
}

LONG CVideoDeviceManagerWrapper::IsPackedSettingV2Supported(LONG lDeviceId, BYTE* pbSupported) {
    return IsDevicePropertySupported(lDeviceId, kPackedCategory, kPackedNewProperty, pbSupported);
}

LONG CVideoDeviceManagerWrapper::PackedSettingProperty(LONG lDeviceId) {
    BYTE bSupported = 0;
    if (IsPackedSettingV2Supported(lDeviceId, &bSupported) == 0 && bSupported == 1) return kPackedNewProperty;
    // Reset so that a 1 left by the first query cannot count for the second.
    bSupported = 0;
    if (IsPackedSettingSupported(lDeviceId, &bSupported) == 0 && bSupported == 1) return kPackedOldProperty;
    return -1;
}

// Splits the value into its three bytes; the older form reports a first
// byte other than 0 as 1 when it is 1, else as 4.
LONG CVideoDeviceManagerWrapper::ReadPackedSetting(LONG lDeviceId, bool bDefault, LONG* plByte0, LONG* plByte1,
                                                   LONG* plByte2) {
    const LONG lProperty = PackedSettingProperty(lDeviceId);
    // With no supported form, the default read answers -1 and the value read E_FAIL, before any
    // output is touched.
    if (lProperty < 0) return bDefault ? -1 : E_FAIL;
    *plByte0 = *plByte1 = *plByte2 = 0;
    IVideoDeviceManager* pManager = Manager();
    if (pManager == nullptr) return -1;
    LONG lValue = 0;
    // A default whose support or attributes query fails leaves lValue 0, so the call still
    // succeeds with three zero bytes.
    if (bDefault) {
        BYTE bSupported = 0;
        LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0;
        if (SUCCEEDED(pManager->IsDevicePropertySupported(lDeviceId, kPackedCategory, lProperty, &bSupported)) &&
            bSupported == 1 &&
            SUCCEEDED(pManager->GetDevicePropertyAttributes(lDeviceId, kPackedCategory, lProperty, &lMin, &lMax, &lStep,
                                                           &lDefault))) {
            lValue = lDefault;
        }
    } else if (FAILED(pManager->GetDeviceLONGProperty(lDeviceId, kPackedCategory, lProperty, &lValue))) {
        return -1;
    }
    *plByte0 = lValue & 0xFF;
    *plByte1 = (lValue >> 8) & 0xFF;
    *plByte2 = (lValue >> 16) & 0xFF;
    // Bytes are taken low first: 0x030205 gives 5, 2 and 3; with the older form the first byte 5
    // is then reported as 4, while 1 stays 1.
    if (lProperty == kPackedOldProperty && *plByte0 != 0) *plByte0 = *plByte0 == 1 ? 1 : 4;
    return 0;
}

LONG CVideoDeviceManagerWrapper::GetPackedSettingDefault(LONG lDeviceId, LONG* plByte0, LONG* plByte1, LONG* plByte2) {
    if (plByte0 == nullptr || plByte1 == nullptr || plByte2 == nullptr) return -1;
    return ReadPackedSetting(lDeviceId, true, plByte0, plByte1, plByte2);
}

LONG CVideoDeviceManagerWrapper::GetPackedSetting(LONG lDeviceId, LONG* plByte0, LONG* plByte1, LONG* plByte2) {
    if (plByte0 == nullptr || plByte1 == nullptr || plByte2 == nullptr) return -1;
    return ReadPackedSetting(lDeviceId, false, plByte0, plByte1, plByte2);
}

LONG CVideoDeviceManagerWrapper::SetPackedSetting(LONG lDeviceId, LONG lByte0, LONG lByte1, LONG lByte2) {
    const LONG lProperty = PackedSettingProperty(lDeviceId);
    if (lProperty < 0) return -1;
    IVideoDeviceManager* pManager = Manager();
    // E_FAIL from here on, unlike the -1 above for a camera with no supported form.
    if (m_pDeviceManager == nullptr || pManager == nullptr) return E_FAIL;
    for (LONG lByte : {lByte0, lByte1, lByte2})
        if (lByte < 0 || lByte > 0xFF) return E_FAIL;
    // Asked again of the camera manager itself for the chosen form, outside the public slot's
    // routing.
    BYTE bSupported = 0;
    if (FAILED(pManager->IsDevicePropertySupported(lDeviceId, kPackedCategory, lProperty, &bSupported)) ||
        bSupported != 1) {
        return E_FAIL;
    }
    // Byte 0 is the low byte: bytes 5, 2 and 3 give 0x030205, that is 197125.
    const LONG lValue = lByte0 | (lByte1 << 8) | (lByte2 << 16);
    return FAILED(pManager->SetDeviceLONGProperty(lDeviceId, kPackedCategory, lProperty, lValue)) ? E_FAIL : 0;
}
