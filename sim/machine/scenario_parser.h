// Reads scenario text ("device <model> [key=value ...]" lines) into a
// Scenario. Errors name the place: "<file>:<line>: <what is wrong>", with
// unprintable bytes of the file name or the text shown as \xHH.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/machine/scenario.h"

namespace sim {

// Far beyond any real scenario (a thousand devices take some 30 KB), small
// enough that a wrong file is refused at once.
inline constexpr size_t kMaxScenarioBytes = 1024 * 1024;
inline constexpr size_t kMaxScenarioLineChars = 4096;

// On failure returns false, leaves *scenario untouched and sets *error.
bool ParseScenario(std::string_view text, const std::string& file, Scenario* scenario, std::string* error);

// Reads and parses a regular file of at most kMaxScenarioBytes. Anything
// else is refused with "<file>: <why>": "cannot be read: <reason>", "not a
// regular file (a named pipe)" (or a folder, a device, ...), "too large
// (more than <n> bytes)".
bool ReadScenarioFile(const std::string& path, Scenario* scenario, std::string* error);

}  // namespace sim
