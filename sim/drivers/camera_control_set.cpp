/*
 * Serves the camera-control property set. Handle looks up the range entry through Find, then sends
 * description requests to DescribeValueProperty, GET to Get and SET to Set. properties_ holds only
 * ranges and defaults. Get reads the live value from the shared CameraHead inside the
 * DeviceStateCell's With, after advancing the head to the current time. Set writes the value back
 * there through Store. Zoom is hidden while the head has no zoom, and a successful SET reports the
 * property id through on_change.
 */
#include "sim/drivers/camera_control_set.h"

#include <cstring>

namespace sim {

namespace {

constexpr ULONG kManual = KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL;
constexpr ULONG kRelative = KSPROPERTY_CAMERACONTROL_FLAGS_RELATIVE;

// Only the two relative controls carry the relative flag in Get's reply; every other id reports
// manual alone.
bool IsRelative(ULONG id) {
    return id == KSPROPERTY_CAMERACONTROL_PAN_RELATIVE || id == KSPROPERTY_CAMERACONTROL_TILT_RELATIVE;
}

// Pan and tilt come from the head's Pan() and Tilt() getters rather than the raw fields, while
// zoom is read directly; an unknown id reads 0.
LONG ValueOf(const CameraHead& head, ULONG id) {
    switch (id) {
    case KSPROPERTY_CAMERACONTROL_PAN: return head.Pan();
    case KSPROPERTY_CAMERACONTROL_TILT: return head.Tilt();
    case KSPROPERTY_CAMERACONTROL_ZOOM: return head.zoom;
    default: return 0;  // a relative control is at rest between requests
    }
}

void Store(CameraHead& head, ULONG id, LONG value, CameraHead::Clock::time_point now) {
    switch (id) {
    case KSPROPERTY_CAMERACONTROL_PAN:
        head.Advance(now);
        head.pan = value;
        break;
    case KSPROPERTY_CAMERACONTROL_TILT:
        head.Advance(now);
        head.tilt = value;
        break;
    case KSPROPERTY_CAMERACONTROL_ZOOM: head.zoom = value; break;
    case KSPROPERTY_CAMERACONTROL_PAN_RELATIVE: head.MovePan(value, now); break;
    case KSPROPERTY_CAMERACONTROL_TILT_RELATIVE: head.MoveTilt(value, now); break;
    default: break;
    }
}

}  // namespace

// Each entry gives the id, min, max, step and default. Pan and tilt use the head's limits, zoom
// steps by kZoomStep from kZoomHome, and the relative controls range from -1 to 1 with default 0.
CameraControlSet::CameraControlSet(DeviceStateCell& state)
    : state_(state),
      properties_({
          {KSPROPERTY_CAMERACONTROL_PAN, CameraHead::kPanMin, CameraHead::kPanMax, 1, 0},
          {KSPROPERTY_CAMERACONTROL_TILT, CameraHead::kTiltMin, CameraHead::kTiltMax, 1, 0},
          {KSPROPERTY_CAMERACONTROL_ZOOM, CameraHead::kZoomMin, CameraHead::kZoomMax, CameraHead::kZoomStep,
           CameraHead::kZoomHome},
          {KSPROPERTY_CAMERACONTROL_PAN_RELATIVE, -1, 1, 1, 0},
          {KSPROPERTY_CAMERACONTROL_TILT_RELATIVE, -1, 1, 1, 0},
      }) {}

const ValueProperty* CameraControlSet::Find(ULONG id) {
    // has_zoom is read through the cell on every lookup. A head without zoom therefore answers
    // ERROR_NOT_FOUND for every request type on zoom, descriptions included.
    if (id == KSPROPERTY_CAMERACONTROL_ZOOM && !state_.With([](DeviceState& s) { return s.head.has_zoom; }))
        return nullptr;
    for (const ValueProperty& property : properties_)
        if (property.id == id) return &property;
    return nullptr;
}

DWORD CameraControlSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    const ValueProperty* property = Find(request.property.Id);
    if (!property) return ERROR_NOT_FOUND;
    const ULONG flags = request.property.Flags;
    // Description flags are tested before GET and SET, so a request carrying both BASICSUPPORT and
    // GET gets the description. GET wins over SET when both bits are set, and a request with none
    // of these flags is invalid.
    if (flags & (KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_DEFAULTVALUES))
        return DescribeValueProperty(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_GET) return Get(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_SET) return Set(request, *property);
    return ERROR_INVALID_PARAMETER;
}

// The reply echoes the request's KSPROPERTY header, and Capabilities mirrors Flags. A pan query
// therefore returns manual in both fields, and relative pan returns manual plus relative in both.
DWORD CameraControlSet::Get(const KsRequest& request, const ValueProperty& property, DWORD* returned) {
    KSPROPERTY_CAMERACONTROL_S record{};
    record.Property = request.property;
    record.Value = state_.With([&](DeviceState& s) {
        s.head.Advance(CameraHead::Clock::now());
        return ValueOf(s.head, property.id);
    });
    record.Flags = kManual | (IsRelative(property.id) ? kRelative : 0);
    record.Capabilities = record.Flags;
    return WriteReply(request, &record, sizeof(record), returned);
}

// The incoming record comes from the output buffer when it holds a whole
// KSPROPERTY_CAMERACONTROL_S, otherwise from the input buffer. If neither is large enough, the
// request fails before any state changes.
DWORD CameraControlSet::Set(const KsRequest& request, const ValueProperty& property) {
    KSPROPERTY_CAMERACONTROL_S record{};
    const BYTE* source = request.output_size >= sizeof(record) ? request.output : nullptr;
    if (!source && request.input_size >= sizeof(record)) source = request.input;
    if (!source) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(&record, source, sizeof(record));
    // The value is checked against the entry's min and max, both inclusive. For relative pan, 2 is
    // rejected while -1, 0 and 1 pass.
    if (record.Value < property.min || record.Value > property.max) return ERROR_INVALID_PARAMETER;
    state_.With([&](DeviceState& s) { Store(s.head, property.id, record.Value, CameraHead::Clock::now()); });
    // on_change runs only after a successful store and after the With call has returned.
    if (on_change) on_change(property.id);
    return ERROR_SUCCESS;
}

}  // namespace sim
