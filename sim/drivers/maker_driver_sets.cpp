/*
 * Assembles the property and event sets of the simulated cameras and of the maker's audio device.
 * AddCameraSets registers the sets every camera offers and returns its camera event set.
 * AddMakerCameraSets needs that pointer because its lens set raises camera-control events there
 * too. Most maker categories are StateValueSet tables of getters and setters over the shared
 * DeviceState, built by the helpers here. Change notices work by setting a handler's on_change to
 * a lambda holding a raw pointer to a PropertyChangeEvents object whose unique_ptr is then moved
 * into the driver.
 */
#include "sim/drivers/maker_driver_sets.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>

#include "sim/drivers/camera_control_set.h"
#include "sim/drivers/dropped_frames_set.h"
#include "sim/drivers/extension_units.h"
#include "sim/drivers/property_change_events.h"
#include "sim/drivers/state_value_set.h"
#include "sim/drivers/value_property_set.h"
#include "sim/drivers/video_proc_amp_set.h"
#include "platform/ks/ks_video.h"

namespace sim {

namespace {

// Whether another application holds the camera: property 2 the driver's mask
// word, property 1 {in use, owner}. A nonzero mask k hides the owner from
// other processes: the owner word is then the owner's process id XOR k XOR
// the asking process's id, which the asking process alone can undo.
class DeviceUsageSet : public PropertySetHandler {
public:
    explicit DeviceUsageSet(DeviceStateCell& state) : state_(state) {}
    // Only GET is accepted, and one Snapshot copy serves the whole reply. In use is 1 whenever
    // in_use_by is non-empty, and an owner of 0 is passed unchanged. XOR example: owner 1000, mask
    // 7 and asker 2000 give 1087, and XORing 1087 with 7 and 2000 gives back 1000.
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

template <typename T>
std::vector<BYTE> Bytes(const T* words, size_t count) {
    std::vector<BYTE> bytes(count * sizeof(T));
    std::memcpy(bytes.data(), words, bytes.size());
    return bytes;
}

bool HasZoom(const DeviceState& s) { return s.head.has_zoom; }

// The driver's information: vendor, product and revision of the device
// (properties 0 to 2, offered only when the device's state holds them), the
// driver's version (property 8, four words) and unit A's words again as
// properties 9 to 12; read only.
std::vector<StateProperty> DriverInformation() {
    // Each of the three ids reads one field of driver_usb_ids, falling back to a default UsbIds
    // when it is empty. offered returns false in that case, and the 0..0xFFFF range fits 16-bit
    // ids.
    auto usb = [](ULONG id) {
        StateProperty property;
        property.range = {id, 0, 0xFFFF, 1, 0, KSPROPERTY_TYPE_GET};
        property.get = [id](DeviceState& s) {
            const UsbIds ids = s.driver_usb_ids.value_or(UsbIds{});
            // Any id other than vendor or product reads the revision.
            return static_cast<LONG>(id == kDriverVendorProperty ? ids.vid : id == kDriverProductProperty ? ids.pid : ids.revision);
        };
        property.offered = [](const DeviceState& s) { return s.driver_usb_ids.has_value(); };
        return property;
    };
    std::vector<StateProperty> properties = {usb(kDriverVendorProperty), usb(kDriverProductProperty),
                                             usb(kDriverRevisionProperty)};
    StateProperty version;
    // Min and max are 0 and the value is a block: the raw bytes of four kSimDriverVersion words
    // rather than a single LONG.
    version.range = {kDriverVersionProperty, 0, 0, 1, 0, KSPROPERTY_TYPE_GET};
    version.block = [](DeviceState&) { return Bytes(kSimDriverVersion, 4); };
    properties.push_back(version);
    for (ULONG control = 1; control <= 4; ++control) {
        StateProperty word;
        // Ids 9 to 12 map to unit A's controls 1 to 4 by adding 8, and the values are cast from
        // ULONG to LONG.
        word.range = {8 + control, 0, 0x7FFFFFFF, 1, 0, KSPROPERTY_TYPE_GET};
        word.get = [control](DeviceState& s) { return static_cast<LONG>(ReadUnitAControl(s, control)); };
        properties.push_back(word);
    }
    return properties;
}

// Category 1: the image controls, the same ones the processing amplifier
// shows (property 4: white balance automatic, 0 or 1).
std::vector<StateProperty> ImageSettings() {
    struct Map {
        ULONG id;
        ULONG control;
    };
    std::vector<StateProperty> properties;
    for (Map map : {Map{0, KSPROPERTY_VIDEOPROCAMP_BRIGHTNESS}, Map{1, KSPROPERTY_VIDEOPROCAMP_CONTRAST},
                    Map{2, KSPROPERTY_VIDEOPROCAMP_SATURATION}, Map{3, KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE}}) {
        // FindImageControl's result is dereferenced unchecked, so each listed control must exist
        // there. Ranges and defaults are copied from it, so both sets describe the same limits.
        const ValueProperty& range = *FindImageControl(map.control);
        StateProperty property;
        property.range = {map.id, range.min, range.max, range.step, range.default_value};
        property.get = [map](DeviceState& s) { return ReadImageControl(s.image, map.control); };
        property.set = [map](DeviceState& s, LONG value) { WriteImageControl(s.image, map.control, value); };
        properties.push_back(property);
    }
    StateProperty automatic;
    // White balance automatic takes 0 or 1 and defaults to 1; any nonzero value written counts as
    // on.
    automatic.range = {4, 0, 1, 1, 1};
    automatic.get = [](DeviceState& s) { return s.image.white_balance_auto ? 1 : 0; };
    automatic.set = [](DeviceState& s, LONG value) { s.image.white_balance_auto = value != 0; };
    properties.push_back(automatic);
    return properties;
}

// Category 2: the status block (48: 36 bytes), pan, tilt and zoom of the
// head (52 to 54) and the lens's zoom limits (56: minimum, maximum).
std::vector<StateProperty> LensAndStatus() {
    StateProperty status;
    status.range = {kStatusBlockProperty, 0, 0, 1, 0, KSPROPERTY_TYPE_GET};
    // The head is advanced first so the reported position includes motion so far. Layout: byte 0
    // is the version, 1 moving, 2 streaming and 3 in use. From byte 4 come eight LONGs: pan, tilt,
    // zoom, three zeros, then frames captured and frames dropped. That makes 4 + 32 = 36 bytes.
    status.block = [](DeviceState& s) {
        s.head.Advance(CameraHead::Clock::now());
        std::vector<BYTE> block(36, 0);
        block[0] = 1;  // layout version
        block[1] = s.head.pan_motion != 0 || s.head.tilt_motion != 0;
        block[2] = s.streaming;
        block[3] = !s.in_use_by.empty();
        const LONG words[] = {s.head.Pan(), s.head.Tilt(), s.head.zoom, 0, 0, 0,
                              static_cast<LONG>(s.frames_captured), static_cast<LONG>(s.frames_dropped)};
        std::memcpy(&block[4], words, sizeof words);
        return block;
    };
    StateProperty pan;
    pan.range = {kLensPanProperty, CameraHead::kPanMin, CameraHead::kPanMax, 1, 0};
    // As in the camera-control set, reads and writes of pan and tilt advance the head to now
    // first, so a move under way is settled before the value is read or replaced.
    pan.get = [](DeviceState& s) {
        s.head.Advance(CameraHead::Clock::now());
        return s.head.Pan();
    };
    pan.set = [](DeviceState& s, LONG value) {
        s.head.Advance(CameraHead::Clock::now());
        s.head.pan = value;
    };
    StateProperty tilt;
    tilt.range = {kLensTiltProperty, CameraHead::kTiltMin, CameraHead::kTiltMax, 1, 0};
    tilt.get = [](DeviceState& s) {
        s.head.Advance(CameraHead::Clock::now());
        return s.head.Tilt();
    };
    tilt.set = [](DeviceState& s, LONG value) {
        s.head.Advance(CameraHead::Clock::now());
        s.head.tilt = value;
    };
    // The driver describes the zoom in steps of 1; the lens moves in steps
    // of kZoomStep between the limits of property 56.
    StateProperty zoom;
    zoom.range = {kLensZoomProperty, CameraHead::kZoomMin, CameraHead::kZoomMax, 1, CameraHead::kZoomHome};
    zoom.get = [](DeviceState& s) { return s.head.zoom; };
    // Zoom needs no advance, and both it and the limits block are offered only while the head has
    // zoom.
    zoom.set = [](DeviceState& s, LONG value) { s.head.zoom = value; };
    zoom.offered = HasZoom;
    StateProperty limits;
    limits.range = {kZoomLimitsProperty, 0, 0, 1, 0, KSPROPERTY_TYPE_GET};
    limits.block = [](DeviceState&) {
        // The limits block is two LONGs, minimum first, 8 bytes in all.
        const LONG words[2] = {CameraHead::kZoomMin, CameraHead::kZoomMax};
        return Bytes(words, 2);
    };
    limits.offered = HasZoom;
    return {status, pan, tilt, zoom, limits};
}

// Category 6: the three-byte setting, as property 0 (older form) and 4
// (newer form) of the same value, as the device's firmware offers them.
std::vector<StateProperty> PackedSetting() {
    // Both forms read and write the one packed_setting, so a write through one form shows through
    // the other. The range covers 24 bits with default 1. Property 4 is offered only for the new
    // form, property 0 for any form except none.
    auto form = [](ULONG id) {
        StateProperty property;
        property.range = {id, 0, 0xFFFFFF, 1, 1};
        property.get = [](DeviceState& s) { return static_cast<LONG>(s.packed_setting); };
        property.set = [](DeviceState& s, LONG value) { s.packed_setting = static_cast<std::uint32_t>(value); };
        property.offered = [id](const DeviceState& s) {
            return id == 4 ? s.packed_form == PackedSettingForm::kNew : s.packed_form != PackedSettingForm::kNone;
        };
        return property;
    };
    return {form(0), form(4)};
}

// Three values: id 1 ranges 0..255 with default 0, id 2 ranges 0..255 with default 16, and id 3
// ranges 0..1 with default 1, all in steps of 1.
std::vector<ValueProperty> PlainSettings() { return {{1, 0, 255, 1, 0}, {2, 0, 255, 1, 16}, {3, 0, 1, 1, 1}}; }

// A category set whose changes raise its own event (id eventId).
template <typename Set>
void AddWithChangeEvent(SimDriver& driver, const GUID& set, std::unique_ptr<Set> handler, ULONG eventId) {
    auto events = std::make_unique<PropertyChangeEvents>();
    // The raw pointer is taken before the unique_ptr is moved into the driver. Moving the
    // unique_ptr does not move the object, so the pointer still reaches it. Every change raises
    // the same eventId, whatever property id changed.
    PropertyChangeEvents* notify = events.get();
    handler->on_change = [notify, eventId](ULONG) { notify->Notify(eventId); };
    driver.AddPropertySet(set, std::move(handler));
    driver.AddEventSet(set, std::move(events));
}

}  // namespace

PropertyChangeEvents* AddCameraSets(SimDriver& driver) {
    auto events = std::make_unique<PropertyChangeEvents>();
    // The control set is created here so that its on_change can be wired to the camera event set
    // before both are handed to the driver.
    auto controls = std::make_unique<CameraControlSet>(driver.state());
    PropertyChangeEvents* notify = events.get();
    // The event id of a change is the camera-control property's id.
    controls->on_change = [notify](ULONG id) { notify->Notify(id); };
    driver.AddPropertySet(PROPSETID_VIDCAP_CAMERACONTROL, std::move(controls));
    driver.AddPropertySet(PROPSETID_VIDCAP_VIDEOPROCAMP, std::make_unique<VideoProcAmpSet>(driver.state()));
    driver.AddPropertySet(PROPSETID_VIDCAP_DROPPEDFRAMES, std::make_unique<DroppedFramesSet>(driver.state()));
    driver.AddPropertySet(KSPROPSETID_Topology, std::make_unique<TopologySet>(PlainCameraNodes()));
    driver.AddEventSet(kCameraEventSet, std::move(events));
    return notify;
}

void AddMakerCameraSets(SimDriver& driver, PropertyChangeEvents* cameraEvents) {
    DeviceStateCell& state = driver.state();
    // Driver information, image settings and lens status are three StateValueSets over the same
    // state, so values written through one show wherever the state is read.
    driver.AddPropertySet(kMakerDriverSet, std::make_unique<StateValueSet>(state, DriverInformation()));
    driver.AddPropertySet(kImageSet, std::make_unique<StateValueSet>(state, ImageSettings()));
    auto lens = std::make_unique<StateValueSet>(state, LensAndStatus());
    auto status = std::make_unique<PropertyChangeEvents>();
    PropertyChangeEvents* statusEvents = status.get();
    // Moving the head through the lens set reports as the camera control
    // does, and as a status change of the lens (3) or the head (4).
    lens->on_change = [cameraEvents, statusEvents](ULONG id) {
        // Lens pan and tilt map to the camera's pan and tilt, and any other lens id maps to zoom.
        // Only the zoom property raises the lens status event; the others raise the head event.
        cameraEvents->Notify(id == kLensPanProperty ? KSPROPERTY_CAMERACONTROL_PAN
                             : id == kLensTiltProperty ? KSPROPERTY_CAMERACONTROL_TILT
                                                       : KSPROPERTY_CAMERACONTROL_ZOOM);
        statusEvents->Notify(id == kLensZoomProperty ? kLensStatusEvent : kHeadStatusEvent);
    };
    driver.AddPropertySet(kLensSet, std::move(lens));
    driver.AddEventSet(kStatusEventSet, std::move(status));
    // The packed-setting category always gets its change event; every other category gets one only
    // when its event_id is nonzero.
    for (const MakerSet& maker : kMakerSets) {
        if (maker.set == kPackedSettingSet) {
            AddWithChangeEvent(driver, maker.set, std::make_unique<StateValueSet>(state, PackedSetting()), maker.event_id);
        } else if (maker.event_id != 0) {
            AddWithChangeEvent(driver, maker.set, std::make_unique<ValuePropertySet>(PlainSettings()), maker.event_id);
        } else {
            driver.AddPropertySet(maker.set, std::make_unique<ValuePropertySet>(PlainSettings()));
        }
    }
    // Each unit's node index follows the maker layout, so it matches the positions in
    // MakerCameraNodes.
    driver.AddPropertySet(kExtensionUnitA, std::make_unique<ExtensionUnitSet>(state, ExtensionUnitSet::Unit::kA, kUnitANode));
    driver.AddPropertySet(kExtensionUnitB, std::make_unique<ExtensionUnitSet>(state, ExtensionUnitSet::Unit::kB, kUnitBNode));
    driver.AddPropertySet(kExtensionUnitC, std::make_unique<ExtensionUnitSet>(state, ExtensionUnitSet::Unit::kC, kUnitCNode));
    driver.AddPropertySet(kExtensionUnitD, std::make_unique<ExtensionUnitSet>(state, ExtensionUnitSet::Unit::kD, kUnitDNode));
    driver.AddPropertySet(KSPROPSETID_Topology, std::make_unique<TopologySet>(MakerCameraNodes()));
    driver.AddPropertySet(kDeviceUsageSet, std::make_unique<DeviceUsageSet>(state));
}

void AddMakerAudioSets(SimDriver& driver) {
    driver.AddPropertySet(kEchoCancellationSet, std::make_unique<ValuePropertySet>(std::vector<ValueProperty>{
                                                    {kEchoCancellationProperty, 0, 1, 1, 1}}));
    // noise_cancellation is read once while the driver is built, so the noise-cancellation set is
    // registered or not for the driver's whole life. Echo cancellation is always offered and
    // defaults to on.
    const bool noise = driver.state().With([](DeviceState& state) { return state.noise_cancellation; });
    if (noise) {
        driver.AddPropertySet(kNoiseCancellationSet, std::make_unique<ValuePropertySet>(std::vector<ValueProperty>{
                                                         {kNoiseCancellationProperty, 0, 1, 1, 0}}));
    }
}

}  // namespace sim
