// The camera-control property set of a simulated camera: absolute pan, tilt
// and zoom with their ranges, and relative pan and tilt that move the
// absolute values one step per unit. Requests carry the whole control
// record (KSPROPERTY_CAMERACONTROL_S) in and out.
#pragma once

#include "sim/drivers/value_property_set.h"

namespace sim {

class CameraControlSet : public ValuePropertySet {
public:
    CameraControlSet();

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

private:
    DWORD Get(const KsRequest& request, ValueProperty& property, DWORD* returned);
    DWORD Set(const KsRequest& request, ValueProperty& property);
    // The absolute property a relative one moves, or null.
    ValueProperty* MovedBy(ULONG relative_id);
};

}  // namespace sim
