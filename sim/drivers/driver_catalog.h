// Builds the simulated driver for a device function: which property and
// event sets each kind of driver offers. New sets are added here.
#pragma once

#include <memory>

#include "sim/drivers/sim_driver.h"
#include "sim/machine/device_models.h"

namespace sim {

std::shared_ptr<SimDriver> MakeDriver(DriverKind kind, std::shared_ptr<DeviceStateCell> state);

}  // namespace sim
