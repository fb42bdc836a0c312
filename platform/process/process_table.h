// The processes the platform's services see: the host's (from /proc) and the
// machine's own. For the process, token and terminal-services calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types/wintypes.h"

namespace platform::process {

struct ProcessEntry {
    DWORD pid = 0;
    DWORD session = 0;
    std::uint32_t uid = 0;    // its account
    std::u16string image;     // full path of the main module; empty when it cannot be read
    std::u16string name;      // the module's file name (or the host's short name)
    bool machine = false;     // one of the machine's own
};

// Every process now, the host's in ascending id order, then the machine's.
std::vector<ProcessEntry> ListProcesses();
// One process by id, or nothing when it does not (or no longer) exist.
std::optional<ProcessEntry> FindProcess(DWORD pid);

// The account of the calling process, and the session of a host account:
// the system's own account (uid 0) runs in session 0, people in session 1.
std::uint32_t CurrentUid();
DWORD SessionOfUid(std::uint32_t uid);

}  // namespace platform::process
