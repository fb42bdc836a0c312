// The requests behind IAMCameraControl and IAMVideoProcAmp: both send the
// same record (KSPROPERTY_CAMERACONTROL_S layout) to their own property set.
#pragma once

#include "platform/dshow/capture_device.h"

namespace platform::dshow {

// GET or SET of one control; on success *record is the driver's answer.
HRESULT RequestKsValue(CaptureDevice& device, const GUID& set, LONG property, ULONG type,
                       KSPROPERTY_CAMERACONTROL_S* record);
// Range, step, default and the capability flags (auto/manual bits) of one
// control; E_POINTER for a null output, E_PROP_ID_UNSUPPORTED for a driver
// that describes it otherwise than as a stepped range.
HRESULT RequestKsValueRange(CaptureDevice& device, const GUID& set, LONG property, LONG* pMin, LONG* pMax,
                            LONG* pSteppingDelta, LONG* pDefault, LONG* pCapsFlags);

}  // namespace platform::dshow
