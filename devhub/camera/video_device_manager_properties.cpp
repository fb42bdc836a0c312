// CVideoDeviceManager's property slots: access types, support, ranges,
// values, the status block.
#include <cstring>

#include "devhub/camera/camera_property_sets.h"
#include "devhub/camera/video_device_manager.h"
#include "platform/ks/ks.h"

namespace {

// Products whose driver describes the zoom wrongly: their lens's own limits
// (category 2, property 56) are taken instead.
constexpr ULONG kZoomLimitProducts[] = {0x0C3A, 0x0C41};
// Category 2 is the lens set. Its zoom (54) may be replaced by limits read as two LONGs, minimum
// then maximum, from property 56. The status block (48) is read from the same set.
constexpr LONG kLensCategory = 2;
constexpr LONG kZoomProperty = 54;
constexpr ULONG kZoomLimitsProperty = 56;
constexpr ULONG kStatusBlockProperty = 48;
constexpr LONG kZoomLimitStep = 10;

// The request starts zeroed, so its node id stays 0; only the property part (set, id, flags) is
// filled.
KSP_NODE NodeRequest(const GUID& set, ULONG ulProperty, ULONG ulFlags) {
    KSP_NODE request{};
    request.Property = {set, ulProperty, ulFlags};
    return request;
}

}  // namespace

HRESULT CVideoDeviceManager::AccessLong(LONG lDeviceId, const GUID& set, LONG lProperty, ULONG ulFlags,
                                        LONG* plValue) {
    KSP_NODE request = NodeRequest(set, static_cast<ULONG>(lProperty), ulFlags);
    // For a write, the value to send is taken from *plValue. For a read, the buffer starts at 0.
    LONG lValue = ulFlags == KSPROPERTY_TYPE_SET ? *plValue : 0;
    ULONG ulReturned = 0;
    const HRESULT hr =
        m_pKsDevManager->AccessProperty(lDeviceId, sizeof request, &request, sizeof lValue, &lValue, &ulReturned);
    // A write's result is returned as is, without checking how many bytes the device took.
    if (FAILED(hr) || ulFlags == KSPROPERTY_TYPE_SET) return hr;
    // A short answer is no value.
    if (ulReturned < sizeof lValue) return E_FAIL;
    *plValue = lValue;
    return hr;
}

HRESULT CVideoDeviceManager::ReadBlock(LONG lDeviceId, const GUID& set, ULONG ulProperty, void* pBlock, ULONG ulSize) {
    KSP_NODE request = NodeRequest(set, ulProperty, KSPROPERTY_TYPE_GET);
    ULONG ulReturned = 0;
    const HRESULT hr = m_pKsDevManager->AccessProperty(lDeviceId, sizeof request, &request, ulSize, pBlock, &ulReturned);
    // A success that returns fewer than ulSize bytes becomes E_FAIL. The caller's buffer may still
    // have been partly written.
    return SUCCEEDED(hr) && ulReturned < ulSize ? E_FAIL : hr;
}

LONG CVideoDeviceManager::GetDevicePropertyAccessType(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plType) {
    if (!IsBound()) return E_FAIL;
    if (plType == nullptr) return E_INVALIDARG;
    *plType = -1;
    // An unknown category leaves *plType at -1 and answers E_FAIL.
    const GUID* pSet = CameraPropertySet(lCategory);
    if (pSet == nullptr) return E_FAIL;
    // An unsupported set, or failed flags, still answers S_OK with -1, meaning no known access.
    if (FAILED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, pSet))) return S_OK;
    ULONG ulFlags = 0;
    if (FAILED(m_pKsDevManager->GetPropertyAccessFlags(lDeviceId, pSet, static_cast<ULONG>(lProperty), &ulFlags)))
        return S_OK;
    const bool bGet = (ulFlags & KSPROPERTY_TYPE_GET) != 0;
    const bool bSet = (ulFlags & KSPROPERTY_TYPE_SET) != 0;
    // Flags 0 or both get and set give 0, get only gives 1, and set only gives 2. Flags holding
    // neither get nor set, but other bits, keep -1.
    if (ulFlags == 0 || (bGet && bSet)) {
        *plType = 0;
    } else if (bGet) {
        *plType = 1;
    } else if (bSet) {
        *plType = 2;
    }
    return S_OK;
}

LONG CVideoDeviceManager::IsDevicePropertySetSupported(LONG lDeviceId, LONG lCategory, BYTE* pbSupported) {
    // The pointer is checked and cleared before binding, so even an unbound manager leaves 0
    // there.
    if (pbSupported == nullptr) return E_INVALIDARG;
    *pbSupported = 0;
    const GUID* pSet = CameraPropertySet(lCategory);
    if (!IsBound() || pSet == nullptr) return E_FAIL;
    if (SUCCEEDED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, pSet))) *pbSupported = 1;
    return S_OK;
}

LONG CVideoDeviceManager::IsDevicePropertySupported(LONG lDeviceId, LONG lCategory, LONG lProperty,
                                                    BYTE* pbSupported) {
    if (pbSupported == nullptr) return E_INVALIDARG;
    *pbSupported = 0;
    const GUID* pSet = CameraPropertySet(lCategory);
    if (!IsBound() || pSet == nullptr) return E_FAIL;
    if (FAILED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, pSet))) return S_OK;
    ULONG ulFlags = 0;
    // A property counts as supported only when its set is supported and the device reports nonzero
    // access flags for it.
    if (SUCCEEDED(m_pKsDevManager->GetPropertyAccessFlags(lDeviceId, pSet, static_cast<ULONG>(lProperty), &ulFlags)) &&
        ulFlags != 0) {
        *pbSupported = 1;
    }
    return S_OK;
}

void CVideoDeviceManager::ApplyZoomLimits(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plMin, LONG* plMax,
                                          LONG* plStep, LONG* plDefault) {
    // Only the lens zoom of category 2, property 54, is changed.
    if (lCategory != kLensCategory || lProperty != kZoomProperty) return;
    // Zeroed first: an unknown device leaves them as they were.
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    if (FAILED(m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, &ulVid, &ulPid, &ulRev))) return;
    // Only the product id is compared; vendor and revision are ignored.
    if (ulPid != kZoomLimitProducts[0] && ulPid != kZoomLimitProducts[1]) return;
    LONG limits[2] = {};
    // A maximum of 0 is taken as no limits, and the driver's range stays. For limits {10, 400},
    // the answer becomes min 10, max 400, step 10 and default 10.
    if (FAILED(ReadBlock(lDeviceId, *CameraPropertySet(kLensCategory), kZoomLimitsProperty, limits, sizeof limits)) ||
        limits[1] == 0) {
        return;
    }
    *plMin = limits[0];
    *plMax = limits[1];
    *plStep = kZoomLimitStep;
    *plDefault = limits[0];
}

LONG CVideoDeviceManager::GetDevicePropertyAttributes(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plMin,
                                                      LONG* plMax, LONG* plStep, LONG* plDefault) {
    if (!IsBound()) return E_FAIL;
    if (plMin == nullptr || plMax == nullptr || plStep == nullptr || plDefault == nullptr) return E_INVALIDARG;
    const GUID* pSet = CameraPropertySet(lCategory);
    if (pSet == nullptr) return E_FAIL;
    const HRESULT hr = m_pKsDevManager->GetPropertyRange(lDeviceId, pSet, static_cast<ULONG>(lProperty), plMin, plMax,
                                                        plStep, plDefault);
    // This runs even when the range query failed. The returned result is still the query's, while
    // the values may have come from the lens limits.
    ApplyZoomLimits(lDeviceId, lCategory, lProperty, plMin, plMax, plStep, plDefault);
    return hr;
}

LONG CVideoDeviceManager::GetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plValue) {
    if (!IsBound()) return E_FAIL;
    if (plValue == nullptr) return E_INVALIDARG;
    const GUID* pSet = CameraPropertySet(lCategory);
    if (pSet == nullptr) return E_FAIL;
    // The camera control category goes through the device map's camera control call, which drops
    // the flags and capabilities. Every other set is read as one value on node 0.
    if (lCategory == kCameraControlCategory) {
        ULONG ulFlags = 0, ulCapabilities = 0;
        return m_pKsDevManager->GetCameraControl(lDeviceId, static_cast<ULONG>(lProperty), plValue, &ulFlags,
                                                 &ulCapabilities);
    }
    return AccessLong(lDeviceId, *pSet, lProperty, KSPROPERTY_TYPE_GET, plValue);
}

LONG CVideoDeviceManager::SetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG lValue) {
    if (!IsBound()) return E_FAIL;
    const GUID* pSet = CameraPropertySet(lCategory);
    if (pSet == nullptr) return E_FAIL;
    if (lCategory == kCameraControlCategory) {
        // Writes always use the manual flag.
        return m_pKsDevManager->SetCameraControl(lDeviceId, static_cast<ULONG>(lProperty), lValue,
                                                 KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL);
    }
    return AccessLong(lDeviceId, *pSet, lProperty, KSPROPERTY_TYPE_SET, &lValue);
}

LONG CVideoDeviceManager::GetDeviceStatusBlock(LONG lDeviceId, void* pBlock) {
    if (!IsBound()) return E_FAIL;
    if (pBlock == nullptr) return E_INVALIDARG;
    // The caller's block is zeroed before the read. The read goes into a local buffer, so a short
    // or failed read never reaches the caller.
    std::memset(pBlock, 0, kDeviceStatusBlockSize);
    BYTE block[kDeviceStatusBlockSize] = {};
    // A failed read leaves the zeroes, and is not reported.
    if (SUCCEEDED(ReadBlock(lDeviceId, *CameraPropertySet(kLensCategory), kStatusBlockProperty, block, sizeof block)))
        std::memcpy(pBlock, block, sizeof block);
    return S_OK;
}

LONG CVideoDeviceManager::GetDeviceStatus(LONG lDeviceId, LONG* plWord7, LONG* plWord8, BYTE* pbByte2) {
    if (!IsBound()) return E_FAIL;
    if (plWord7 == nullptr || plWord8 == nullptr) return E_INVALIDARG;
    BYTE block[kDeviceStatusBlockSize] = {};
    // Its result is ignored: a failed read gives zeroes. The binding was already checked above.
    GetDeviceStatusBlock(lDeviceId, block);
    // Word7 is bytes 28 to 31, Word8 is bytes 32 to 35, and the optional byte is byte 2 of the
    // block.
    std::memcpy(plWord7, block + 28, sizeof(LONG));
    std::memcpy(plWord8, block + 32, sizeof(LONG));
    if (pbByte2 != nullptr) *pbByte2 = block[2];
    return S_OK;
}
