// Tokens and security identifiers: the account of this process and of the
// machine's programs, the text and names of SIDs, and the calls' failures.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/loader/loader.h"
#include "platform/process/processes.h"
#include "platform/security/account_sids.h"
#include "platform/security/security.h"
#include "platform/sync/synch.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"
#include "sim/machine/sim_system.h"
#include "sim/tests/world_fixture.h"

namespace {

// This rebuilds the uid-to-SID mapping the security header states, so the test compares the code's
// output against it independently.
std::string ExpectedSidText(unsigned uid) {
    return uid == 0 ? "S-1-5-18" : "S-1-5-21-3623811015-3361044348-30300820-" + std::to_string(uid);
}

std::vector<BYTE> TokenUserOf(HANDLE process) {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(process, TOKEN_QUERY, &token));
    DWORD size = 0;
    // The usual two calls: a null buffer of size 0 fails and reports the size needed, then a
    // buffer of exactly that size succeeds.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // GetTokenInformation points User.Sid into this buffer, so callers read the SID through the
    // returned vector's bytes.
    std::vector<BYTE> buffer(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    CloseHandle(token);
    return buffer;
}

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    // A failure turns into "error N", so a test can compare the error code as text.
    if (!ConvertSidToStringSidW(sid, &text)) return "error " + std::to_string(GetLastError());
    std::string result = to_utf8(text);
    LocalFree(text);
    return result;
}

// The SID, its text and its account name must all match the host user the test runs as.
TEST(Security, TheCurrentProcessRunsUnderTheHostAccount) {
    const std::vector<BYTE> user = TokenUserOf(GetCurrentProcess());
    PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    ASSERT_TRUE(IsValidSid(sid));
    EXPECT_EQ(ExpectedSidText(getuid()), SidText(sid));
    WCHAR name[64];
    WCHAR domain[64];
    DWORD nameChars = 64;
    DWORD domainChars = 64;
    SID_NAME_USE use;
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameChars, domain, &domainChars, &use));
    const passwd* account = getpwuid(getuid());
    // For root the expected name is the fixed "SYSTEM"; otherwise it is the passwd entry of this
    // uid.
    EXPECT_EQ(getuid() == 0 ? "SYSTEM" : std::string(account ? account->pw_name : "?"), to_utf8(name));
    // On success nameChars holds the length without the terminator.
    EXPECT_EQ(wstr_len(name), nameChars);
}

TEST(Security, AProgramOfAnotherAccountHasThatAccountsSid) {
    // The world describes a device held by a program named viewer that runs under a second
    // account.
    simtest::UseWorld("device mx7700-camera in-use-by=viewer holder-user=other\n");
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, sim::HolderProcessId("viewer"));
    ASSERT_NE(nullptr, process);
    const std::vector<BYTE> user = TokenUserOf(process);
    CloseHandle(process);
    EXPECT_EQ(ExpectedSidText(sim::OtherAccountUid()),
              SidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
}

TEST(Security, SidsThatAreNotSidsAndBuffersThatAreTooSmall) {
    const std::vector<BYTE> sid = platform::security::SidOfUid(1000);
    // A revision byte of 7 fails the revision check.
    BYTE garbage[16] = {7, 1};
    EXPECT_FALSE(IsValidSid(garbage));
    EXPECT_FALSE(IsValidSid(nullptr));
    EXPECT_EQ("error " + std::to_string(ERROR_INVALID_SID), SidText(nullptr));
    EXPECT_EQ("error " + std::to_string(ERROR_INVALID_SID), SidText(garbage));
    // The destination is one byte shorter than the SID.
    std::vector<BYTE> copy(sid.size() - 1);
    EXPECT_FALSE(CopySid(static_cast<DWORD>(copy.size()), copy.data(), const_cast<BYTE*>(sid.data())));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // A buffer of exactly the SID's length is enough.
    copy.resize(GetLengthSid(const_cast<BYTE*>(sid.data())));
    EXPECT_TRUE(CopySid(static_cast<DWORD>(copy.size()), copy.data(), const_cast<BYTE*>(sid.data())));
    EXPECT_EQ(sid, copy);
    // A name buffer too small: nothing written, the capacities needed.
    const std::vector<BYTE> root = platform::security::SidOfUid(0);
    WCHAR name[3] = {u'x', u'x', u'x'};
    WCHAR domain[64];
    DWORD nameChars = 3;
    DWORD domainChars = 64;
    SID_NAME_USE use;
    EXPECT_FALSE(LookupAccountSidW(nullptr, const_cast<BYTE*>(root.data()), name, &nameChars, domain, &domainChars, &use));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(7u, nameChars);  // "SYSTEM" and its terminator
    // Nothing is written into the name buffer when the name does not fit.
    EXPECT_EQ(u'x', name[0]);
    // An account the host does not know.
    const std::vector<BYTE> nobody = platform::security::SidOfUid(3999999);
    // This is reset because the previous call replaced it with 7.
    nameChars = 3;
    EXPECT_FALSE(
        LookupAccountSidW(nullptr, const_cast<BYTE*>(nobody.data()), name, &nameChars, domain, &domainChars, &use));
    EXPECT_EQ(ERROR_NONE_MAPPED, GetLastError());
    HANDLE token = nullptr;
    // A null handle names no process.
    EXPECT_FALSE(OpenProcessToken(nullptr, TOKEN_QUERY, &token));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(Security, TheLibraryProgramsLoadByNameOffersTheCalls) {
    // This is the module name registered in advapi32_module.cpp.
    HMODULE advapi = LoadLibraryW(u"ADVAPI32.DLL");
    ASSERT_NE(nullptr, advapi);
    // Each name must resolve to a non-null address; a failure prints the name it failed on.
    for (const char* name : {"OpenProcessToken", "GetTokenInformation", "IsValidSid", "ConvertSidToStringSidW",
                             "LookupAccountSidW", "GetLengthSid", "CopySid"}) {
        EXPECT_NE(nullptr, GetProcAddress(advapi, name)) << name;
    }
    FreeLibrary(advapi);
}

}  // namespace
