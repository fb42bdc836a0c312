// IAMVideoProcAmp of a capture filter: each call one or more
// kernel-streaming requests of the processing-amplifier property set.
#pragma once

#include "platform/dshow/capture_device.h"
#include "platform/dshow/strmif.h"

namespace platform::dshow {

class KsVideoProcAmp : public IAMVideoProcAmp {
public:
    HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                     LONG* pCapsFlags) override;
    HRESULT Set(LONG Property, LONG lValue, LONG Flags) override;
    HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) override;

protected:
    virtual CaptureDevice& Device() = 0;
    ~KsVideoProcAmp() = default;
};

}  // namespace platform::dshow
