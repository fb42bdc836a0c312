/*
 * Each request looks its property up by id. Reads, stores and the offered check all run inside the
 * device state cell's With, so sets and pictures see one value. on_change runs after a successful
 * store.
 */
#include "sim/drivers/state_value_set.h"

namespace sim {

const StateProperty* StateValueSet::Find(ULONG id) {
    for (const StateProperty& property : properties_) {
        if (property.range.id != id) continue;
        // Only the first entry with the id is considered; if it is not offered now, the property
        // answers as unknown.
        if (property.offered && !state_.With([&](DeviceState& s) { return property.offered(s); })) return nullptr;
        return &property;
    }
    return nullptr;
}

DWORD StateValueSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    const StateProperty* property = Find(request.property.Id);
    if (!property) return ERROR_NOT_FOUND;
    const ULONG flags = request.property.Flags;
    if (flags & (KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_DEFAULTVALUES)) {
        ValueProperty described = property->range;
        // A property with no setter is described as get-only, whatever its range's access says.
        if (!property->set) described.access = KSPROPERTY_TYPE_GET;
        return DescribeValueProperty(request, described, returned);
    }
    if (flags & KSPROPERTY_TYPE_GET) {
        // A block property answers its bytes instead of calling get.
        if (property->block) {
            const std::vector<BYTE> bytes = state_.With([&](DeviceState& s) { return property->block(s); });
            return WriteReply(request, bytes.data(), static_cast<DWORD>(bytes.size()), returned);
        }
        const LONG value = state_.With([&](DeviceState& s) { return property->get(s); });
        return WriteReply(request, &value, sizeof value, returned);
    }
    if (flags & KSPROPERTY_TYPE_SET) {
        if (!property->set) return ERROR_INVALID_FUNCTION;
        LONG value = 0;
        if (DWORD status = ReadSetValue(request, &value)) return status;
        // Only the limits are checked, not the step: with min 0, max 10 and step 5, a value of 3
        // is stored.
        if (value < property->range.min || value > property->range.max) return ERROR_INVALID_PARAMETER;
        state_.With([&](DeviceState& s) { property->set(s, value); });
        // on_change runs after the With call has returned.
        if (on_change) on_change(property->range.id);
        return ERROR_SUCCESS;
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace sim
