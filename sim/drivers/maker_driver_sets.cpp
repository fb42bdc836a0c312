#include "sim/drivers/maker_driver_sets.h"

#include <unistd.h>

#include <memory>
#include <optional>

#include "sim/drivers/camera_control_set.h"
#include "sim/drivers/dropped_frames_set.h"
#include "sim/drivers/property_change_events.h"
#include "sim/drivers/value_property_set.h"

namespace sim {

namespace {

// The maker's extension units: each a few byte-sized controls.
constexpr GUID kExtensionUnitSets[] = {
    {0xD28239E6, 0x2FE4, 0x43E2, {0xBA, 0xB5, 0x42, 0x80, 0x74, 0xEB, 0xCA, 0xD8}},
    {0x9C0B69AF, 0x398A, 0x4814, {0x91, 0x2F, 0xEB, 0x59, 0xF0, 0x54, 0xF2, 0x75}},
    {0x1EAE50C2, 0xA8BF, 0x49EA, {0x8A, 0x0C, 0x5C, 0xCA, 0x16, 0x11, 0xEF, 0xF7}},
    {0xD5173150, 0x4A9E, 0x42B2, {0x83, 0xC2, 0xB1, 0xAD, 0xEA, 0x76, 0x0C, 0x4F}},
    {0x66E0977C, 0xFC8E, 0x4973, {0xB6, 0x39, 0x76, 0x5E, 0x1D, 0x8A, 0xCA, 0x07}},
    {0x5956F378, 0xD2B3, 0x42F4, {0xA6, 0x4C, 0xC8, 0x12, 0xA2, 0x37, 0x5A, 0xE5}},
    {0xEFA428FC, 0xD51A, 0x468C, {0x8B, 0xCC, 0x1F, 0x96, 0x45, 0xF2, 0x5A, 0xE9}},
    {0xC7251031, 0xC060, 0x4C33, {0xA6, 0xD9, 0x88, 0x24, 0x82, 0x4F, 0xCD, 0x4D}},
};

// The driver's information: vendor, product and revision of the device
// (properties 0 to 2, one word each, offered only when the device's state
// holds them) and the driver's version (property 8, four words); read only.
class DriverInfoSet : public PropertySetHandler {
public:
    explicit DriverInfoSet(DeviceStateCell& state) : state_(state) {}
    DWORD Handle(const KsRequest& request, DWORD* returned) override {
        *returned = 0;
        const ULONG id = request.property.Id;
        if (id != kDriverVersionProperty && id > kDriverRevisionProperty) return ERROR_NOT_FOUND;
        if (!(request.property.Flags & KSPROPERTY_TYPE_GET)) return ERROR_INVALID_FUNCTION;
        if (id == kDriverVersionProperty) {
            return WriteReply(request, kSimDriverVersion, sizeof(kSimDriverVersion), returned);
        }
        const std::optional<UsbIds> ids = state_.With([](DeviceState& s) { return s.driver_usb_ids; });
        if (!ids) return ERROR_NOT_FOUND;
        const ULONG words[] = {ids->vid, ids->pid, ids->revision};
        return WriteReply(request, &words[id], sizeof(ULONG), returned);
    }

private:
    DeviceStateCell& state_;
};

// Whether another application holds the camera: property 2 the driver's mask
// word, property 1 {in use, owner}. A nonzero mask k hides the owner from
// other processes: the owner word is then the owner's process id XOR k XOR
// the asking process's id, which the asking process alone can undo.
class DeviceUsageSet : public PropertySetHandler {
public:
    explicit DeviceUsageSet(DeviceStateCell& state) : state_(state) {}
    DWORD Handle(const KsRequest& request, DWORD* returned) override {
        *returned = 0;
        if (!(request.property.Flags & KSPROPERTY_TYPE_GET)) return ERROR_INVALID_FUNCTION;
        const DeviceState state = state_.Snapshot();
        if (request.property.Id == 2) {
            const ULONG mask = state.usage_mask;
            return WriteReply(request, &mask, sizeof(mask), returned);
        }
        if (request.property.Id != 1) return ERROR_NOT_FOUND;
        ULONG owner = state.owner_process;
        if (owner != 0 && state.usage_mask != 0) owner ^= state.usage_mask ^ static_cast<ULONG>(getpid());
        const ULONG answer[2] = {state.in_use_by.empty() ? 0u : 1u, owner};
        return WriteReply(request, answer, sizeof(answer), returned);
    }

private:
    DeviceStateCell& state_;
};

std::vector<ValueProperty> VideoProcessing() {
    return {{0, 0, 255, 1, 128}, {1, 0, 100, 1, 50}, {3, 0, 100, 1, 50}, {4, 0, 10, 1, 5}};
}

}  // namespace

void AddCameraSets(SimDriver& driver) {
    auto events = std::make_unique<PropertyChangeEvents>();
    auto controls = std::make_unique<CameraControlSet>(driver.state());
    PropertyChangeEvents* notify = events.get();
    // The event id of a change is the camera-control property's id.
    controls->on_change = [notify](ULONG id) { notify->Notify(id); };
    driver.AddPropertySet(PROPSETID_VIDCAP_CAMERACONTROL, std::move(controls));
    driver.AddPropertySet(PROPSETID_VIDCAP_VIDEOPROCAMP, std::make_unique<ValuePropertySet>(VideoProcessing()));
    driver.AddPropertySet(PROPSETID_VIDCAP_DROPPEDFRAMES, std::make_unique<DroppedFramesSet>(driver.state()));
    driver.AddEventSet(kCameraEventSet, std::move(events));
}

void AddMakerCameraSets(SimDriver& driver) {
    for (const GUID& set : kExtensionUnitSets) {
        driver.AddPropertySet(set, std::make_unique<ValuePropertySet>(std::vector<ValueProperty>{
                                       {1, 0, 255, 1, 0}, {2, 0, 255, 1, 16}, {3, 0, 1, 1, 1}}));
    }
    driver.AddPropertySet(kMakerDriverSet, std::make_unique<DriverInfoSet>(driver.state()));
    driver.AddPropertySet(kDeviceUsageSet, std::make_unique<DeviceUsageSet>(driver.state()));
}

void AddMakerAudioSets(SimDriver& driver) {
    driver.AddPropertySet(kEchoCancellationSet, std::make_unique<ValuePropertySet>(std::vector<ValueProperty>{
                                                    {kEchoCancellationProperty, 0, 1, 1, 1}}));
}

}  // namespace sim
