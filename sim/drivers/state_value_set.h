// A simulated driver's property set whose values live in the device's
// state (so that two sets, or a set and the pictures, show the same
// control): each property a 32-bit value with a range, or a read-only block
// of bytes. Requests may address node 0 (KSP_NODE), as software sends them.
#pragma once

#include <functional>
#include <vector>

#include "sim/drivers/value_property_set.h"
#include "sim/machine/device_state.h"

namespace sim {

struct StateProperty {
    ValueProperty range;  // id, limits, step, default and access
    std::function<LONG(DeviceState&)> get;
    // Stores an accepted value (inside the range); null for read-only ones.
    std::function<void(DeviceState&, LONG)> set;
    // A read-only block answered instead of a value (status records).
    std::function<std::vector<BYTE>(DeviceState&)> block;
    // Whether the device has the property now; null: always.
    std::function<bool(const DeviceState&)> offered;
};

class StateValueSet : public PropertySetHandler {
public:
    StateValueSet(DeviceStateCell& state, std::vector<StateProperty> properties)
        : state_(state), properties_(std::move(properties)) {}

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

    // Called after a SET changed property id (within the request).
    std::function<void(ULONG id)> on_change;

private:
    const StateProperty* Find(ULONG id);

    DeviceStateCell& state_;
    std::vector<StateProperty> properties_;
};

}  // namespace sim
