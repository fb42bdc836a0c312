/*
 * Builds the kernel-streaming description replies for 32-bit properties and serves
 * ValuePropertySet, whose values live in the set itself. DescribeValueProperty answers basic
 * support with one stepped range and default values with one default. WriteDescription trims the
 * reply to what the output buffer's size asks for.
 */
#include "sim/drivers/value_property_set.h"

#include <cstring>

namespace sim {

namespace {

// The basic-support reply: the header, one members header, then one stepping range.
struct SteppedDescription {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    KSPROPERTY_STEPPING_LONG range;
};

// The default-values reply: the header, one members header, then the default value.
struct DefaultDescription {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    LONG default_value;
};

KSPROPERTY_DESCRIPTION Header(const ValueProperty& property, ULONG size) {
    KSPROPERTY_DESCRIPTION header{};
    header.AccessFlags = property.access;
    // DescriptionSize is the full reply size, so a caller given only the header learns how large a
    // buffer to send.
    header.DescriptionSize = size;
    header.PropTypeSet.Set = KSPROPTYPESETID_General;
    header.PropTypeSet.Id = KS_VT_I4;
    header.MembersListCount = 1;
    return header;
}

DWORD WriteDescription(const KsRequest& request, const void* full, DWORD size, DWORD* returned) {
    // A four-byte buffer receives only the AccessFlags.
    if (request.output_size == sizeof(ULONG) && request.output) {
        std::memcpy(request.output, full, sizeof(ULONG));  // AccessFlags lead the header
        *returned = sizeof(ULONG);
        return ERROR_SUCCESS;
    }
    // A buffer that holds the header but not the whole reply gets the header alone and success, so
    // the caller can read DescriptionSize and ask again.
    if (request.output && request.output_size >= sizeof(KSPROPERTY_DESCRIPTION) && request.output_size < size) {
        std::memcpy(request.output, full, sizeof(KSPROPERTY_DESCRIPTION));
        *returned = sizeof(KSPROPERTY_DESCRIPTION);
        return ERROR_SUCCESS;
    }
    // Full-size buffers, and ones too small for the header, are left to WriteReply.
    return WriteReply(request, full, size, returned);
}

}  // namespace

DWORD DescribeValueProperty(const KsRequest& request, const ValueProperty& property, DWORD* returned) {
    if (request.property.Flags & KSPROPERTY_TYPE_DEFAULTVALUES) {
        DefaultDescription description{};
        description.header = Header(property, sizeof(description));
        // One LONG value, flagged as the default.
        description.members = {KSPROPERTY_MEMBER_VALUES, sizeof(LONG), 1, KSPROPERTY_MEMBER_FLAG_DEFAULT};
        description.default_value = property.default_value;
        return WriteDescription(request, &description, sizeof(description), returned);
    }
    SteppedDescription description{};
    description.header = Header(property, sizeof(description));
    description.members = {KSPROPERTY_MEMBER_STEPPEDRANGES, sizeof(KSPROPERTY_STEPPING_LONG), 1, 0};
    // The stepping delta, a reserved 0, then the signed minimum and maximum.
    description.range = {static_cast<ULONG>(property.step), 0, property.min, property.max};
    return WriteDescription(request, &description, sizeof(description), returned);
}

// The first property with the id wins.
ValueProperty* ValuePropertySet::Find(ULONG id) {
    for (auto& property : properties_)
        if (property.id == id) return &property;
    return nullptr;
}

DWORD ValuePropertySet::Store(ValueProperty& property, LONG value) {
    // Only the limits are checked, not the step; on_change runs only for a stored value.
    if (value < property.min || value > property.max) return ERROR_INVALID_PARAMETER;
    property.value = value;
    if (on_change) on_change(property.id);
    return ERROR_SUCCESS;
}

DWORD ValuePropertySet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    ValueProperty* property = Find(request.property.Id);
    if (!property) return ERROR_NOT_FOUND;
    // The topology flag is stripped, so a node request is served like a plain one, with the same
    // value for every node.
    const ULONG flags = request.property.Flags & ~KSPROPERTY_TYPE_TOPOLOGY;
    if (flags & (KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_DEFAULTVALUES))
        return DescribeValueProperty(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_GET) {
        // Access is checked only for GET and SET; describing is allowed for every property.
        if (!(property->access & KSPROPERTY_TYPE_GET)) return ERROR_INVALID_FUNCTION;
        return WriteReply(request, &property->value, sizeof(LONG), returned);
    }
    if (flags & KSPROPERTY_TYPE_SET) {
        if (!(property->access & KSPROPERTY_TYPE_SET)) return ERROR_INVALID_FUNCTION;
        LONG value = 0;
        if (DWORD status = ReadSetValue(request, &value)) return status;
        return Store(*property, value);
    }
    // A request with none of the handled flags is refused.
    return ERROR_INVALID_PARAMETER;
}

}  // namespace sim
