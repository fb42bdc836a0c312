// Reads scenario text ("device <model> [key=value ...]" lines) into a
// Scenario. Errors name the place: "<file>:<line>: <what is wrong>".
#pragma once

#include <string>
#include <string_view>

#include "sim/machine/scenario.h"

namespace sim {

// On failure returns false, leaves *scenario untouched and sets *error.
bool ParseScenario(std::string_view text, const std::string& file, Scenario* scenario, std::string* error);

// Reads and parses a file; an unreadable file gives "<file>: cannot be read".
bool ReadScenarioFile(const std::string& path, Scenario* scenario, std::string* error);

}  // namespace sim
