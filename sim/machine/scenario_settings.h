// The key=value settings of a scenario's device line: which keys exist and
// how each changes the device. Used by the scenario parser.
#pragma once

#include <optional>
#include <string>

#include "sim/machine/device_models.h"
#include "sim/machine/scenario.h"

namespace sim {

// Applies one setting to *device. "function" is the scope before a dot
// ("video.noenum=1"), empty for none; value is absent for a bare key.
// Returns an empty string, or what is wrong (without the place).
std::string ApplySetting(const DeviceModel& model, const std::string& function, const std::string& key,
                         const std::optional<std::string>& value, ScenarioDevice* device);

// Who holds a camera marked just "in use" (in-use=yes).
inline constexpr const char* kAnotherApplication = "another-application";

// Names people may give and commands accept: letters, digits, '-' and '_'.
bool IsValidDeviceName(const std::string& name);

}  // namespace sim
