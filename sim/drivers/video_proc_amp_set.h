// The framework's processing-amplifier set of a simulated camera:
// brightness, contrast, saturation, sharpness and white balance (with its
// automatic mode), kept in the device's CameraImage. Requests carry the
// control record (KSPROPERTY_VIDEOPROCAMP_S) in and out; a plain 32-bit
// value is accepted too, as a lenient driver does.
#pragma once

#include "sim/drivers/value_property_set.h"
#include "sim/machine/device_state.h"

namespace sim {

class VideoProcAmpSet : public PropertySetHandler {
public:
    explicit VideoProcAmpSet(DeviceStateCell& state) : state_(state) {}

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

private:
    DWORD Get(const KsRequest& request, ULONG id, DWORD* returned);
    DWORD Set(const KsRequest& request, const ValueProperty& property);

    DeviceStateCell& state_;
};

// The ranges of the image controls (ids of the processing amplifier).
const ValueProperty* FindImageControl(ULONG id);
LONG ReadImageControl(const CameraImage& image, ULONG id);
void WriteImageControl(CameraImage& image, ULONG id, LONG value);

}  // namespace sim
