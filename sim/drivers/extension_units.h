// The maker's extension units of a simulated camera, each a device-specific
// node of the camera's topology addressed with node requests (KSP_NODE with
// KSPROPERTY_TYPE_TOPOLOGY), and the topology set that lists the nodes.
//   unit A: controls 1 to 4, read-only 32-bit words (firmware, lens
//           firmware, motor state, hardware revision);
//   units B and C: control 1, a 32-bit word;
//   unit D: control 2, the motor command (a 32-bit word: 3 brings the head
//           home; 1 stops it).
#pragma once

#include <vector>

#include "sim/drivers/property_set_handler.h"
#include "sim/machine/device_state.h"

namespace sim {

inline constexpr GUID kExtensionUnitA = {0x69678EE4, 0x410F, 0x40DB, {0xA8, 0x50, 0x74, 0x20, 0xD7, 0xD8, 0x24, 0x0E}};
inline constexpr GUID kExtensionUnitB = {0x49E40215, 0xF434, 0x47FE, {0xB1, 0x58, 0x0E, 0x88, 0x50, 0x23, 0xE5, 0x1B}};
inline constexpr GUID kExtensionUnitC = {0x1F5D4CA9, 0xDE11, 0x4487, {0x84, 0x0D, 0x50, 0x93, 0x3C, 0x8E, 0xC8, 0xD1}};
inline constexpr GUID kExtensionUnitD = {0xFFE52D21, 0x8030, 0x4E2C, {0x82, 0xD9, 0xF5, 0x87, 0xD0, 0x05, 0x40, 0xBD}};

// Node layout of the maker's camera: camera terminal, processing unit, the
// units A to D, then the video stream. Other cameras have no units.
inline constexpr ULONG kUnitANode = 2, kUnitBNode = 3, kUnitCNode = 4, kUnitDNode = 5;
// Unit A's read-only words.
inline constexpr ULONG kFirmwareVersion = 0x00020700;
inline constexpr ULONG kLensFirmwareVersion = 0x00010300;
inline constexpr ULONG kHardwareRevision = 0x00000004;
// Unit D's motor commands.
inline constexpr ULONG kMotorStop = 1;
inline constexpr ULONG kMotorHome = 3;

// Unit A's control n (1 to 4) now.
ULONG ReadUnitAControl(DeviceState& state, ULONG control);

class ExtensionUnitSet : public PropertySetHandler {
public:
    enum class Unit { kA, kB, kC, kD };
    ExtensionUnitSet(DeviceStateCell& state, Unit unit, ULONG node) : state_(state), unit_(unit), node_(node) {}

    DWORD Handle(const KsRequest& request, DWORD* returned) override;

private:
    DeviceStateCell& state_;
    const Unit unit_;
    const ULONG node_;
    ULONG words_[2] = {0x11, 0x22};  // units B and C: control 1 (and a spare)
};

// The topology set: the filter's categories and its node types.
class TopologySet : public PropertySetHandler {
public:
    explicit TopologySet(std::vector<GUID> nodes) : nodes_(std::move(nodes)) {}
    DWORD Handle(const KsRequest& request, DWORD* returned) override;

private:
    std::vector<GUID> nodes_;
};

// The node types of a camera with the maker's units, and of one without.
std::vector<GUID> MakerCameraNodes();
std::vector<GUID> PlainCameraNodes();

}  // namespace sim
