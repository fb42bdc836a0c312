/*
 * Maps host user ids to byte-form security identifiers and back again. SidOfUid builds a SID
 * through MakeSid, and UidOfSid reads one back. Uid 0 becomes a SID whose only subauthority is
 * kLocalSystem. Any other uid becomes five subauthorities: kNonUnique, the three kDomain values,
 * then the uid. UidOfSid accepts only those two shapes and returns nothing for anything else.
 */
#include "platform/security/account_sids.h"

#include <cstring>

namespace platform::security {
namespace {

// The machine's domain part: S-1-5-21-a-b-c-<rid>.
constexpr DWORD kDomain[3] = {3623811015u, 3361044348u, 30300820u};
constexpr BYTE kNtAuthority[6] = {0, 0, 0, 0, 0, 5};
constexpr DWORD kLocalSystem = 18;
constexpr DWORD kNonUnique = 21;

// Lays out a binary SID: revision 1, the subauthority count, the six-byte authority, then each
// subauthority as four bytes in host order. For example, uid 1000 gives 8 + 4 * 5 = 28 bytes.
std::vector<BYTE> MakeSid(const std::vector<DWORD>& subAuthorities) {
    std::vector<BYTE> bytes(8 + 4 * subAuthorities.size());
    bytes[0] = 1;
    bytes[1] = static_cast<BYTE>(subAuthorities.size());
    std::memcpy(&bytes[2], kNtAuthority, 6);
    std::memcpy(&bytes[8], subAuthorities.data(), 4 * subAuthorities.size());
    return bytes;
}

}  // namespace

std::vector<BYTE> SidOfUid(std::uint32_t uid) {
    if (uid == 0) return MakeSid({kLocalSystem});
    return MakeSid({kNonUnique, kDomain[0], kDomain[1], kDomain[2], uid});
}

std::optional<std::uint32_t> UidOfSid(PSID sid) {
    if (!IsValidSid(sid)) return std::nullopt;
    const auto* bytes = static_cast<const BYTE*>(sid);
    if (std::memcmp(&bytes[2], kNtAuthority, 6) != 0) return std::nullopt;
    std::vector<DWORD> parts(bytes[1]);
    std::memcpy(parts.data(), &bytes[8], 4 * parts.size());
    if (parts.size() == 1 && parts[0] == kLocalSystem) return 0u;
    // Requiring a nonzero last part keeps uid 0 reachable only through the kLocalSystem form that
    // SidOfUid produces for it.
    if (parts.size() == 5 && parts[0] == kNonUnique && parts[1] == kDomain[0] && parts[2] == kDomain[1] &&
        parts[3] == kDomain[2] && parts[4] != 0)
        return parts[4];
    return std::nullopt;
}

}  // namespace platform::security
