// The key=value settings of a scenario's "machine" line: the operating
// system's version, its folders and the maker's software installed there.
#pragma once

#include <string>

#include "sim/machine/scenario.h"

namespace sim {

// Applies one "key=value" word to *settings. Returns an empty string, or
// what is wrong (without the place).
std::string ApplyMachineSetting(const std::string& word, MachineSettings* settings);

// The effect libraries' folder below the common program-files folder, and
// the page program's file name in the system folder.
inline constexpr const char* kEffectFolder = "Deduder\\NBVFX";
inline constexpr const char* kPageProgram = "OrvDPPApp.exe";

}  // namespace sim
