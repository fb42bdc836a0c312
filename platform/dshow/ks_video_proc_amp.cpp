/*
 * Maps IAMVideoProcAmp onto the same value requests as the camera control, sent for the
 * processing-amplifier property set to the device that Device() returns.
 */
#include "platform/dshow/ks_video_proc_amp.h"

#include "platform/dshow/ks_value_control.h"
#include "platform/ks/ks_video.h"

namespace platform::dshow {

HRESULT KsVideoProcAmp::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                                 LONG* pCapsFlags) {
    return RequestKsValueRange(Device(), PROPSETID_VIDCAP_VIDEOPROCAMP, Property, pMin, pMax, pSteppingDelta,
                               pDefault, pCapsFlags);
}

// Value and Flags go to the driver unchecked; the driver decides whether to accept them.
HRESULT KsVideoProcAmp::Set(LONG Property, LONG lValue, LONG Flags) {
    KSPROPERTY_VIDEOPROCAMP_S record{};
    record.Value = lValue;
    record.Flags = static_cast<ULONG>(Flags);
    return RequestKsValue(Device(), PROPSETID_VIDCAP_VIDEOPROCAMP, Property, KSPROPERTY_TYPE_SET, &record);
}

HRESULT KsVideoProcAmp::Get(LONG Property, LONG* lValue, LONG* Flags) {
    if (lValue == nullptr || Flags == nullptr) return E_POINTER;
    KSPROPERTY_VIDEOPROCAMP_S record{};
    const HRESULT hr = RequestKsValue(Device(), PROPSETID_VIDCAP_VIDEOPROCAMP, Property, KSPROPERTY_TYPE_GET, &record);
    // The outputs are written only after the GET succeeds. Flags keeps only the auto and manual
    // bits of what the driver returned.
    if (FAILED(hr)) return hr;
    *lValue = record.Value;
    *Flags = static_cast<LONG>(record.Flags & (VideoProcAmp_Flags_Auto | VideoProcAmp_Flags_Manual));
    return S_OK;
}

}  // namespace platform::dshow
