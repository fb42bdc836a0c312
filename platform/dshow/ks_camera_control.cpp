/*
 * Maps IAMCameraControl onto the shared kernel-streaming value requests, sent for the
 * camera-control property set to the device that Device() returns.
 */
#include "platform/dshow/ks_camera_control.h"

#include "platform/dshow/ks_value_control.h"

namespace platform::dshow {

HRESULT KsCameraControl::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                                  LONG* pCapsFlags) {
    return RequestKsValueRange(Device(), PROPSETID_VIDCAP_CAMERACONTROL, Property, pMin, pMax, pSteppingDelta,
                               pDefault, pCapsFlags);
}

// Value and Flags go to the driver unchecked; whether they are accepted is the driver's answer.
HRESULT KsCameraControl::Set(LONG Property, LONG lValue, LONG Flags) {
    KSPROPERTY_CAMERACONTROL_S record{};
    record.Value = lValue;
    record.Flags = static_cast<ULONG>(Flags);
    return RequestKsValue(Device(), PROPSETID_VIDCAP_CAMERACONTROL, Property, KSPROPERTY_TYPE_SET, &record);
}

HRESULT KsCameraControl::Get(LONG Property, LONG* lValue, LONG* Flags) {
    if (lValue == nullptr || Flags == nullptr) return E_POINTER;
    KSPROPERTY_CAMERACONTROL_S record{};
    const HRESULT hr =
        RequestKsValue(Device(), PROPSETID_VIDCAP_CAMERACONTROL, Property, KSPROPERTY_TYPE_GET, &record);
    // The outputs are written only after the GET succeeds. Flags keeps only the auto and manual
    // bits of what the driver returned.
    if (FAILED(hr)) return hr;
    *lValue = record.Value;
    *Flags = static_cast<LONG>(record.Flags & (CameraControl_Flags_Auto | CameraControl_Flags_Manual));
    return S_OK;
}

}  // namespace platform::dshow
