// The camera-control property set of a simulated camera: absolute pan, tilt
// and zoom with their ranges, and relative pan and tilt that set the head
// moving (value -1 or +1) until they are set to 0. The values live in the
// device's CameraHead, so the pictures follow them. Requests carry the whole
// control record (KSPROPERTY_CAMERACONTROL_S) in and out.
#pragma once

#include "sim/drivers/value_property_set.h"
#include "sim/machine/device_state.h"

namespace sim {

class CameraControlSet : public PropertySetHandler {
public:
    explicit CameraControlSet(DeviceStateCell& state);

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

    // Called after a SET changed property id (within the request).
    std::function<void(ULONG id)> on_change;

private:
    // The description of property id; null when the camera lacks it.
    const ValueProperty* Find(ULONG id);
    DWORD Get(const KsRequest& request, const ValueProperty& property, DWORD* returned);
    DWORD Set(const KsRequest& request, const ValueProperty& property);

    DeviceStateCell& state_;
    std::vector<ValueProperty> properties_;  // ranges and defaults; values are the head's
};

}  // namespace sim
