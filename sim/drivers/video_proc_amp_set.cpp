/*
 * Serves the camera's processing-amplifier property set from a fixed table of five image controls
 * and the device's shared CameraImage. Handle looks the id up in the table and sends BASICSUPPORT
 * and DEFAULTVALUES requests to DescribeValueProperty; other requests go to Get or Set. Get and
 * Set touch the image only inside state_.With, and Set checks values against the table's range.
 * ReadImageControl and WriteImageControl map ids to CameraImage fields; an id they don't know
 * reads 0 and writes nothing.
 */
#include "sim/drivers/video_proc_amp_set.h"

#include <cstring>

#include "platform/ks/ks_video.h"

namespace sim {
namespace {

// Built once on first use. Each entry gives id, min, max, step and default, so access and value
// keep their member defaults.
const std::vector<ValueProperty>& ImageControls() {
    static const std::vector<ValueProperty> controls = {
        {KSPROPERTY_VIDEOPROCAMP_BRIGHTNESS, 0, 255, 1, 128},
        {KSPROPERTY_VIDEOPROCAMP_CONTRAST, 0, 100, 1, 50},
        {KSPROPERTY_VIDEOPROCAMP_SATURATION, 0, 100, 1, 50},
        {KSPROPERTY_VIDEOPROCAMP_SHARPNESS, 0, 10, 1, 5},
        {KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE, 2800, 6500, 10, 4600},
    };
    return controls;
}

constexpr ULONG kManual = KSPROPERTY_VIDEOPROCAMP_FLAGS_MANUAL;
constexpr ULONG kAuto = KSPROPERTY_VIDEOPROCAMP_FLAGS_AUTO;

}  // namespace

const ValueProperty* FindImageControl(ULONG id) {
    for (const ValueProperty& control : ImageControls())
        if (control.id == id) return &control;
    return nullptr;
}

LONG ReadImageControl(const CameraImage& image, ULONG id) {
    switch (id) {
        case KSPROPERTY_VIDEOPROCAMP_BRIGHTNESS: return image.brightness;
        case KSPROPERTY_VIDEOPROCAMP_CONTRAST: return image.contrast;
        case KSPROPERTY_VIDEOPROCAMP_SATURATION: return image.saturation;
        case KSPROPERTY_VIDEOPROCAMP_SHARPNESS: return image.sharpness;
        case KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE: return image.white_balance;
        default: return 0;
    }
}

void WriteImageControl(CameraImage& image, ULONG id, LONG value) {
    switch (id) {
        case KSPROPERTY_VIDEOPROCAMP_BRIGHTNESS: image.brightness = value; break;
        case KSPROPERTY_VIDEOPROCAMP_CONTRAST: image.contrast = value; break;
        case KSPROPERTY_VIDEOPROCAMP_SATURATION: image.saturation = value; break;
        case KSPROPERTY_VIDEOPROCAMP_SHARPNESS: image.sharpness = value; break;
        case KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE: image.white_balance = value; break;
        default: break;
    }
}

// Describe flags are tested before GET and SET, so a request carrying both BASICSUPPORT and GET is
// described, not read. An unknown id fails before any flag is looked at.
DWORD VideoProcAmpSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    const ValueProperty* property = FindImageControl(request.property.Id);
    if (!property) return ERROR_NOT_FOUND;
    const ULONG flags = request.property.Flags;
    if (flags & (KSPROPERTY_TYPE_BASICSUPPORT | KSPROPERTY_TYPE_DEFAULTVALUES))
        return DescribeValueProperty(request, *property, returned);
    if (flags & KSPROPERTY_TYPE_GET) return Get(request, property->id, returned);
    if (flags & KSPROPERTY_TYPE_SET) return Set(request, *property);
    return ERROR_INVALID_PARAMETER;
}

DWORD VideoProcAmpSet::Get(const KsRequest& request, ULONG id, DWORD* returned) {
    const bool white_balance = id == KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE;
    KSPROPERTY_VIDEOPROCAMP_S record{};
    record.Property = request.property;
    state_.With([&](DeviceState& s) {
        record.Value = ReadImageControl(s.image, id);
        record.Flags = white_balance && s.image.white_balance_auto ? kAuto : kManual;
    });
    record.Capabilities = white_balance ? kAuto | kManual : kManual;
    // An output buffer shorter than the whole record gets only the 4-byte Value. For example, a
    // 4-byte buffer receives the value alone, and a buffer of sizeof(record) or more receives
    // value, flags and capabilities.
    if (request.output_size < sizeof(record)) return WriteReply(request, &record.Value, sizeof(LONG), returned);
    return WriteReply(request, &record, sizeof(record), returned);
}

DWORD VideoProcAmpSet::Set(const KsRequest& request, const ValueProperty& property) {
    KSPROPERTY_VIDEOPROCAMP_S record{};
    // A full record is taken from the output buffer first, then from the input buffer. Without
    // either, a bare 32-bit value is read and the mode is set to manual.
    const BYTE* source = request.output_size >= sizeof(record) ? request.output : nullptr;
    if (!source && request.input_size >= sizeof(record)) source = request.input;
    if (source) {
        std::memcpy(&record, source, sizeof(record));
    } else {
        if (DWORD status = ReadSetValue(request, &record.Value)) return status;
        record.Flags = kManual;
    }
    // Only min and max are checked, not step, so a white balance of 4605 is stored. A value out of
    // range returns before the state changes.
    if (record.Value < property.min || record.Value > property.max) return ERROR_INVALID_PARAMETER;
    state_.With([&](DeviceState& s) {
        WriteImageControl(s.image, property.id, record.Value);
        // Only white balance keeps the mode, so a bare-value SET of white balance turns auto off.
        if (property.id == KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE) s.image.white_balance_auto = (record.Flags & kAuto) != 0;
    });
    return ERROR_SUCCESS;
}

}  // namespace sim
