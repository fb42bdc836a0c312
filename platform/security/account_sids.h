// Host accounts as security identifiers, for the security and
// terminal-services calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/security/security.h"

namespace platform::security {

// The SID of a host user id, as bytes.
std::vector<BYTE> SidOfUid(std::uint32_t uid);
// The user id a valid SID of this machine names, or nothing.
std::optional<std::uint32_t> UidOfSid(PSID sid);

}  // namespace platform::security
