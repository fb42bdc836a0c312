// An open device interface: the kernel object a CreateFileW handle on an
// interface path names. It keeps the channel the open reached, so requests go
// to that device even after it has gone (they then fail).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/device_channel.h"
#include "platform/sync/kernel_object.h"

class DriverFile : public KernelObject {
public:
    DriverFile(std::shared_ptr<platform::machine::DeviceChannel> channel, DWORD devinst, std::u16string path)
        : channel_(std::move(channel)), devinst_(devinst), path_(std::move(path)) {}

    platform::machine::DeviceChannel& channel() { return *channel_; }
    // The device node the interface belongs to (for handle notifications).
    DWORD devinst() const { return devinst_; }
    const std::u16string& path() const { return path_; }

private:
    std::shared_ptr<platform::machine::DeviceChannel> channel_;
    DWORD devinst_;
    std::u16string path_;
};

// CreateFileW for a device-namespace path: a handle on the driver behind the
// present interface, or INVALID_HANDLE_VALUE with the machine's error.
HANDLE OpenDriverFile(std::u16string_view path);
