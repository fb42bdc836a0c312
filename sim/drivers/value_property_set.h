// Simulated driver properties that hold one 32-bit value each, with a
// range, a step and a default, as a camera's or microphone's controls do.
// The set answers GET and SET of the value and describes each property in
// the two forms software asks for (basic support, default values).
#pragma once

#include <functional>
#include <vector>

#include "sim/drivers/property_set_handler.h"

namespace sim {

struct ValueProperty {
    ULONG id;
    LONG min;
    LONG max;
    LONG step;
    LONG default_value;
    ULONG access = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET;
    LONG value = default_value;  // current; starts at the default
};

// Answers a BASICSUPPORT (stepped range) or DEFAULTVALUES (the default)
// request for one property. A 4-byte buffer gets the access flags only, a
// buffer of at least 40 bytes but short of the whole description gets its
// 40-byte header (so callers can learn the size), a zero-size one is a size
// probe.
DWORD DescribeValueProperty(const KsRequest& request, const ValueProperty& property, DWORD* returned);

// Properties read and written as a plain 32-bit value. Values persist for
// the driver's life (while the device stays plugged).
class ValuePropertySet : public PropertySetHandler {
public:
    explicit ValuePropertySet(std::vector<ValueProperty> properties) : properties_(std::move(properties)) {}

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

    // Called after a SET changed property id (within the request).
    std::function<void(ULONG id)> on_change;

protected:
    ValueProperty* Find(ULONG id);
    // Stores a new value: ERROR_INVALID_PARAMETER outside the range.
    DWORD Store(ValueProperty& property, LONG value);

private:
    std::vector<ValueProperty> properties_;
};

}  // namespace sim
