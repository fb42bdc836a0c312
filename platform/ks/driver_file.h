// An open device interface: the kernel object a CreateFileW handle on an
// interface path names. It keeps the driver it reached, so requests go to
// that driver even after the device has gone (they then fail).
#pragma once

#include <memory>
#include <string>

#include "platform/sync/kernel_object.h"
#include "sim/drivers/sim_driver.h"

class DriverFile : public KernelObject {
public:
    DriverFile(std::shared_ptr<sim::SimDriver> driver, DWORD devinst, std::u16string path)
        : driver_(std::move(driver)), devinst_(devinst), path_(std::move(path)) {}

    sim::SimDriver& driver() { return *driver_; }
    // The device node the interface belongs to (for handle notifications).
    DWORD devinst() const { return devinst_; }
    const std::u16string& path() const { return path_; }

private:
    std::shared_ptr<sim::SimDriver> driver_;
    DWORD devinst_;
    std::u16string path_;
};
