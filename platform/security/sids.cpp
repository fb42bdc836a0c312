// Security identifiers: checks, copies, text form and account names.
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/security/account_sids.h"
#include "platform/security/security.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"

namespace {

// This is the largest count IsValidSid accepts, which makes the longest SID 8 + 4 * 15 = 68 bytes,
// matching SECURITY_MAX_SID_SIZE.
constexpr BYTE kMaxSubAuthorities = 15;

// Copies text with its terminator when it fits; sets *cch to the length, or
// to the capacity needed.
bool PutName(const std::u16string& text, LPWSTR buffer, DWORD* cch) {
    // The text fits only with room for its terminator: "SYSTEM" (6 characters) needs *cch of at
    // least 7. A null buffer never fits, which lets a caller ask for the size alone.
    const bool fits = buffer != nullptr && *cch > text.size();
    if (fits) wstr_copy(buffer, *cch, text);
    *cch = static_cast<DWORD>(fits ? text.size() : text.size() + 1);
    return fits;
}

}  // namespace

BOOL IsValidSid(PSID pSid) {
    if (pSid == nullptr) return FALSE;
    const auto* bytes = static_cast<const BYTE*>(pSid);
    // Only the revision byte and the count byte are checked; no other byte is read.
    return bytes[0] == 1 && bytes[1] <= kMaxSubAuthorities ? TRUE : FALSE;
}

DWORD GetLengthSid(PSID pSid) {
    if (!IsValidSid(pSid)) return 0;
    // The count byte at offset 1 gives the length: a count of 5 means 8 + 20 = 28 bytes.
    return 8 + 4 * static_cast<const BYTE*>(pSid)[1];
}

BOOL CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
    if (!IsValidSid(pSourceSid) || pDestinationSid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD length = GetLengthSid(pSourceSid);
    if (nDestinationSidLength < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The check above keeps the copy within the capacity the caller gave; memmove also copes with
    // overlapping source and destination.
    std::memmove(pDestinationSid, pSourceSid, length);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
    if (StringSid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *StringSid = nullptr;
    if (!IsValidSid(Sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(Sid);
    unsigned long long authority = 0;
    // Bytes 2 to 7 hold the authority, most significant first, so 0,0,0,0,0,5 gives 5.
    for (int i = 2; i < 8; ++i) authority = (authority << 8) | bytes[i];
    std::string text = "S-1-" + std::to_string(authority);
    for (BYTE i = 0; i < bytes[1]; ++i) {
        DWORD part = 0;
        // Each sub-authority is read in host byte order; memcpy reads it even where 8 + 4 * i is
        // not DWORD-aligned.
        std::memcpy(&part, &bytes[8 + 4 * i], sizeof part);
        text += "-" + std::to_string(part);
    }
    const std::u16string wide = to_wide(text);
    // The block includes room for the terminator, and the caller owns it and frees it with
    // LocalFree.
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_ZEROINIT, (wide.size() + 1) * sizeof(WCHAR)));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    wstr_copy(block, wide.size() + 1, wide);
    *StringSid = block;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, DWORD* cchName, LPWSTR ReferencedDomainName,
                       DWORD* cchReferencedDomainName, SID_NAME_USE* peUse) {
    if (lpSystemName != nullptr || cchName == nullptr || cchReferencedDomainName == nullptr || peUse == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto uid = platform::security::UidOfSid(Sid);
    std::string account;
    // uid 0 takes the fixed SYSTEM names below and skips the passwd lookup.
    if (uid && *uid != 0) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[1024];
        if (getpwuid_r(*uid, &entry, buffer, sizeof buffer, &found) == 0 && found) account = found->pw_name;
    }
    // Either the SID maps to no uid, or the host has no passwd entry for it; a failed getpwuid_r
    // also leaves account empty.
    if (!uid || (*uid != 0 && account.empty())) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    const std::u16string name = *uid == 0 ? u"SYSTEM" : to_wide(account);
    // Every account other than uid 0 gets the same fixed domain name.
    const std::u16string domain = *uid == 0 ? u"NT AUTHORITY" : u"MX7700-SIM";
    // Both sizes are written before the check, so one failing call tells the caller both
    // capacities needed.
    const bool nameFits = PutName(name, Name, cchName);
    const bool domainFits = PutName(domain, ReferencedDomainName, cchReferencedDomainName);
    if (!nameFits || !domainFits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *peUse = *uid == 0 ? SidTypeWellKnownGroup : SidTypeUser;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
