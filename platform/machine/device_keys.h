// The registry keys the platform keeps for the machine's devices: each
// node's driver key (with the installer's values) and instance key, and each
// interface's key (with its "FriendlyName"), as the device setup service opens
// them. They follow the machine's tree: when it publishes a new tree, the old
// tree's keys go and the new ones are written.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/device_tree.h"

namespace platform::machine {

// Paths below HKEY_LOCAL_MACHINE.
std::u16string DriverKeyPath(const DeviceNode& node);
std::u16string InstanceKeyPath(const DeviceNode& node);  // its "Device Parameters"
std::u16string InterfaceKeyPath(const DeviceInterface& interface);  // its "Device Parameters"

// Writes the keys of tree unless they are the ones written last, removing
// the keys of the tree written before. Thread-safe.
void SyncDeviceKeys(const std::shared_ptr<const DeviceTree>& tree);

}  // namespace platform::machine
