#include "sim/drivers/camera_control_set.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr ULONG kManual = KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL;
constexpr ULONG kRelative = KSPROPERTY_CAMERACONTROL_FLAGS_RELATIVE;

bool IsRelative(ULONG id) {
    return id == KSPROPERTY_CAMERACONTROL_PAN_RELATIVE || id == KSPROPERTY_CAMERACONTROL_TILT_RELATIVE;
}

}  // namespace

CameraControlSet::CameraControlSet()
    : ValuePropertySet({
          {KSPROPERTY_CAMERACONTROL_PAN, -180, 180, 1, 0},
          {KSPROPERTY_CAMERACONTROL_TILT, -90, 90, 1, 0},
          {KSPROPERTY_CAMERACONTROL_ZOOM, 100, 400, 10, 100},
          {KSPROPERTY_CAMERACONTROL_PAN_RELATIVE, -1, 1, 1, 0},
          {KSPROPERTY_CAMERACONTROL_TILT_RELATIVE, -1, 1, 1, 0},
      }) {}

ValueProperty* CameraControlSet::MovedBy(ULONG relative_id) {
    if (relative_id == KSPROPERTY_CAMERACONTROL_PAN_RELATIVE) return Find(KSPROPERTY_CAMERACONTROL_PAN);
    if (relative_id == KSPROPERTY_CAMERACONTROL_TILT_RELATIVE) return Find(KSPROPERTY_CAMERACONTROL_TILT);
    return nullptr;
}

DWORD CameraControlSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    ValueProperty* property = Find(request.property.Id);
    if (!property) return ERROR_NOT_FOUND;
    const ULONG flags = request.property.Flags;
    if (flags & (KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_DEFAULTVALUES))
        return DescribeValueProperty(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_GET) return Get(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_SET) return Set(request, *property);
    return ERROR_INVALID_PARAMETER;
}

DWORD CameraControlSet::Get(const KsRequest& request, ValueProperty& property, DWORD* returned) {
    KSPROPERTY_CAMERACONTROL_S record{};
    record.Property = request.property;
    // A relative control is at rest between requests.
    record.Value = IsRelative(property.id) ? 0 : property.value;
    record.Flags = kManual | (IsRelative(property.id) ? kRelative : 0);
    record.Capabilities = record.Flags;
    return WriteReply(request, &record, sizeof(record), returned);
}

DWORD CameraControlSet::Set(const KsRequest& request, ValueProperty& property) {
    KSPROPERTY_CAMERACONTROL_S record{};
    const BYTE* source = request.output_size >= sizeof(record) ? request.output : nullptr;
    if (!source && request.input_size >= sizeof(record)) source = request.input;
    if (!source) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(&record, source, sizeof(record));
    ValueProperty* moved = MovedBy(property.id);
    if (!moved) return Store(property, record.Value);
    if (record.Value < property.min || record.Value > property.max) return ERROR_INVALID_PARAMETER;
    const LONG target = std::clamp(moved->value + record.Value * moved->step, moved->min, moved->max);
    return Store(*moved, target);
}

}  // namespace sim
