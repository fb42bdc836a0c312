// The capture statistics every simulated camera offers: how many frames it
// has captured and how many of them it had to drop.
#pragma once

#include "sim/drivers/property_set_handler.h"
#include "sim/machine/device_state.h"

namespace sim {

// PROPSETID_VIDCAP_DROPPEDFRAMES, property 0 (current, read only): the
// request header followed by the picture number, the drop count and the
// average frame size, 48 bytes. The counts come from the device's state.
class DroppedFramesSet : public PropertySetHandler {
public:
    explicit DroppedFramesSet(DeviceStateCell& state) : state_(state) {}
    DWORD Handle(const KsRequest& request, DWORD* returned) override;

private:
    DeviceStateCell& state_;
};

}  // namespace sim
