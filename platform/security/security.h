// Security: the account a process runs under, as an access token with its
// user's security identifier (SID), the SID's text form and its account
// name. Accounts are the host's: user id u is the SID
// S-1-5-21-3623811015-3361044348-30300820-u (the system's own account,
// uid 0, is S-1-5-18, "SYSTEM" of "NT AUTHORITY"). Results follow the
// platform: FALSE with GetLastError().
#pragma once

#include "platform/types/wintypes.h"

using PSID = void*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};

// A SID: revision 1, its sub-authority count, the authority and that many
// 32-bit sub-authorities (GetLengthSid = 8 + 4 * count bytes).
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };

enum SID_NAME_USE { SidTypeUser = 1, SidTypeWellKnownGroup = 5 };

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;
constexpr DWORD ERROR_NONE_MAPPED = 1332;

// The token of a process (GetCurrentProcess() included); closed with
// CloseHandle. ERROR_INVALID_HANDLE for a handle that is not a process.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
// TokenUser only (others: ERROR_INVALID_PARAMETER): a TOKEN_USER whose SID
// follows it in the same buffer. A buffer too small: FALSE with
// ERROR_INSUFFICIENT_BUFFER and *ReturnLength the size needed.
BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                         LPVOID TokenInformation, DWORD TokenInformationLength, DWORD* ReturnLength);

BOOL IsValidSid(PSID pSid);
// Undefined for an invalid SID (0 here).
DWORD GetLengthSid(PSID pSid);
// ERROR_INSUFFICIENT_BUFFER when the destination is shorter than the SID.
BOOL CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid);
// "S-1-5-21-..." in a block the caller frees with LocalFree;
// ERROR_INVALID_SID for null or an invalid SID.
BOOL ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);
// The account name and its domain. Sizes in characters: on entry the
// capacities, on return the lengths (or, with ERROR_INSUFFICIENT_BUFFER,
// the capacities needed). ERROR_NONE_MAPPED for an account the host does
// not know. lpSystemName must be null (this machine).
BOOL LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, DWORD* cchName, LPWSTR ReferencedDomainName,
                       DWORD* cchReferencedDomainName, SID_NAME_USE* peUse);

constexpr DWORD ERROR_INVALID_SID = 1337;
