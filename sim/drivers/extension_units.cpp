/*
 * Implements the extension-unit and topology handlers. Each ExtensionUnitSet is bound to one unit
 * and one node id, and Handle first requires a node request for that node. It then dispatches on
 * the unit: A reads live values from the shared state, B and C read and write a word held in the
 * handler itself, and D drives the head's motors. TopologySet answers the category list or the
 * node-type list as a KSMULTIPLE_ITEM header followed by GUIDs.
 */
#include "sim/drivers/extension_units.h"

#include <cstring>

#include "platform/ks/ks_video.h"
#include "platform/setupapi/setupapi.h"

namespace sim {

// Control 3 is 1 while either axis has nonzero motion and 0 while the head is still; an unknown
// control reads 0.
ULONG ReadUnitAControl(DeviceState& state, ULONG control) {
    switch (control) {
        case 1: return kFirmwareVersion;
        case 2: return kLensFirmwareVersion;
        case 3: return state.head.pan_motion != 0 || state.head.tilt_motion != 0 ? 1u : 0u;
        case 4: return kHardwareRevision;
        default: return 0;
    }
}

DWORD ExtensionUnitSet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    const ULONG flags = request.property.Flags;
    // A unit is reached only as its node.
    if (!(flags & KSPROPERTY_TYPE_TOPOLOGY) || request.input_size < sizeof(KSP_NODE)) return ERROR_NOT_FOUND;
    KSP_NODE node;
    // The KSP_NODE is copied out of the input buffer rather than read in place. A request naming a
    // different node id is reported as not found.
    std::memcpy(&node, request.input, sizeof node);
    if (node.NodeId != node_) return ERROR_NOT_FOUND;
    // SETSUPPORT succeeds before the control id or unit is looked at.
    if (flags & KSPROPERTY_TYPE_SETSUPPORT) return ERROR_SUCCESS;
    const ULONG control = request.property.Id;
    const bool get = (flags & KSPROPERTY_TYPE_GET) != 0;
    const bool set = (flags & KSPROPERTY_TYPE_SET) != 0;
    switch (unit_) {
        case Unit::kA: {
            if (control < 1 || control > 4) return ERROR_NOT_FOUND;
            if (!get) return ERROR_INVALID_FUNCTION;
            const ULONG value = state_.With([control](DeviceState& s) { return ReadUnitAControl(s, control); });
            return WriteReply(request, &value, sizeof value, returned);
        }
        case Unit::kB:
        case Unit::kC: {
            if (control != 1) return ERROR_NOT_FOUND;
            // B and C keep their own words_ in each handler, so a value written to one unit
            // neither shows on the other nor reaches the device state; only words_[0] is used.
            if (get) return WriteReply(request, &words_[0], sizeof(ULONG), returned);
            if (set) return ReadSetValue(request, &words_[0]);
            return ERROR_INVALID_FUNCTION;
        }
        case Unit::kD: {
            if (control != 2) return ERROR_NOT_FOUND;
            if (!set) return ERROR_INVALID_FUNCTION;
            ULONG command = 0;
            // A SET buffer too short for the command returns ReadSetValue's error first; only
            // kMotorStop and kMotorHome are accepted.
            if (DWORD status = ReadSetValue(request, &command)) return status;
            if (command != kMotorStop && command != kMotorHome) return ERROR_INVALID_PARAMETER;
            state_.With([command](DeviceState& s) {
                if (command == kMotorHome) {
                    s.head.Home();
                } else {
                    // Stop sets both relative motions to 0 at the current time, through the same
                    // calls the relative camera controls use.
                    s.head.MovePan(0, CameraHead::Clock::now());
                    s.head.MoveTilt(0, CameraHead::Clock::now());
                }
            });
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NOT_FOUND;
}

DWORD TopologySet::Handle(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    if (!(request.property.Flags & KSPROPERTY_TYPE_GET)) return ERROR_INVALID_FUNCTION;
    std::vector<GUID> items;
    if (request.property.Id == KSPROPERTY_TOPOLOGY_CATEGORIES) {
        items = {KSCATEGORY_CAPTURE, KSCATEGORY_VIDEO};
    } else if (request.property.Id == KSPROPERTY_TOPOLOGY_NODES) {
        items = nodes_;
    } else {
        return ERROR_NOT_FOUND;
    }
    // Size example: two categories give 8 + 2*16 = 40 bytes, reported as Size 40 and Count 2.
    std::vector<BYTE> answer(sizeof(KSMULTIPLE_ITEM) + items.size() * sizeof(GUID));
    const KSMULTIPLE_ITEM header = {static_cast<ULONG>(answer.size()), static_cast<ULONG>(items.size())};
    std::memcpy(answer.data(), &header, sizeof header);
    // The copy is skipped for an empty list.
    if (!items.empty()) std::memcpy(answer.data() + sizeof header, items.data(), items.size() * sizeof(GUID));
    return WriteReply(request, answer.data(), static_cast<DWORD>(answer.size()), returned);
}

std::vector<GUID> MakerCameraNodes() {
    // Seven nodes, ordered so that indexes 2 to 5 are the four device-specific units, matching
    // kUnitANode to kUnitDNode.
    return {KSNODETYPE_VIDEO_CAMERA_TERMINAL, KSNODETYPE_VIDEO_PROCESSING, KSNODETYPE_DEV_SPECIFIC,
            KSNODETYPE_DEV_SPECIFIC,          KSNODETYPE_DEV_SPECIFIC,     KSNODETYPE_DEV_SPECIFIC,
            KSNODETYPE_VIDEO_STREAMING};
}

std::vector<GUID> PlainCameraNodes() {
    return {KSNODETYPE_VIDEO_CAMERA_TERMINAL, KSNODETYPE_VIDEO_PROCESSING, KSNODETYPE_VIDEO_STREAMING};
}

}  // namespace sim
