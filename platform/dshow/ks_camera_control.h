// IAMCameraControl of a capture filter: each call one or two
// kernel-streaming requests of the camera-control property set.
#pragma once

#include "platform/dshow/capture_device.h"
#include "platform/dshow/strmif.h"

namespace platform::dshow {

class KsCameraControl : public IAMCameraControl {
public:
    HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                     LONG* pCapsFlags) override;
    HRESULT Set(LONG Property, LONG lValue, LONG Flags) override;
    HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) override;

protected:
    // The filter's driver, shared by its control interfaces.
    virtual CaptureDevice& Device() = 0;
    ~KsCameraControl() = default;
};

}  // namespace platform::dshow
