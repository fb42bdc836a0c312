// Writes a world's keys into the registry (driver keys with the installer's
// values, interface keys with "FriendlyName", instance keys) and takes them
// out again when the world is replaced.
#pragma once

#include "sim/machine/world.h"

namespace sim {

void WriteWorldToRegistry(const World& world);
void RemoveWorldFromRegistry(const World& world);

// The driver key of a node, below HKEY_LOCAL_MACHINE.
std::u16string DriverKeyPath(const DeviceNode& node);
// The node's instance key ("Device Parameters" below Enum), below HKEY_LOCAL_MACHINE.
std::u16string InstanceKeyPath(const DeviceNode& node);

}  // namespace sim
