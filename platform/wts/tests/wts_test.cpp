// The terminal services' lists: every process with its session and owner,
// the machine's programs among them, the sessions, and wrong arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/loader/loader.h"
#include "platform/process/processes.h"
#include "platform/security/account_sids.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"
#include "platform/wts/wtsapi.h"
#include "sim/machine/sim_system.h"
#include "sim/tests/world_fixture.h"

namespace {

// The listed process of that id, copied out of the list.
struct Listed {
    // Stays false when the id is absent from the list, and the other fields then keep their
    // defaults.
    bool found = false;
    DWORD session = 0;
    std::string name;
    std::string sid;
};

// Lists with version 1 and copies the session, the name and the SID's text before WTSFreeMemory,
// because the record's pointers point into the freed block. If the id were listed twice, the last
// record would win. A SID that cannot be converted leaves sid empty, and the converted text is
// released with LocalFree.
Listed Find(DWORD pid) {
    WTS_PROCESS_INFOW* info = nullptr;
    DWORD count = 0;
    EXPECT_TRUE(WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &info, &count));
    Listed listed;
    for (DWORD i = 0; i < count; ++i) {
        if (info[i].ProcessId != pid) continue;
        listed.found = true;
        listed.session = info[i].SessionId;
        listed.name = to_utf8(info[i].pProcessName);
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(info[i].pUserSid, &text)) {
            listed.sid = to_utf8(text);
            LocalFree(text);
        }
    }
    WTSFreeMemory(info);
    return listed;
}

// The SID text expected for a uid, built through the same SidOfUid the process list uses, so both
// sides are compared as strings.
std::string SidText(std::uint32_t uid) {
    std::vector<BYTE> sid = platform::security::SidOfUid(uid);
    LPWSTR text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(sid.data(), &text));
    std::string result = to_utf8(text);
    LocalFree(text);
    return result;
}

TEST(TerminalServices, ListThisProcessWithItsAccount) {
    const Listed self = Find(GetCurrentProcessId());
    ASSERT_TRUE(self.found);
    EXPECT_EQ(SidText(getuid()), self.sid);
    // A process running as uid 0 is expected in session 0; any other uid is expected in session 1.
    EXPECT_EQ(getuid() == 0 ? 0u : 1u, self.session);
    EXPECT_EQ("wts_services_test", self.name);
}

TEST(TerminalServices, ListTheMachinesProgramsInTheirSessions) {
    // Two cameras, each held by a program; the second holder runs under the other account.
    simtest::UseWorld(
        "device mx7700-camera in-use-by=meeting-app\n"
        "device mx7700-camera name=camera2 in-use-by=viewer holder-user=other\n");
    const Listed own = Find(sim::HolderProcessId("meeting-app"));
    ASSERT_TRUE(own.found);
    EXPECT_EQ("meeting-app.exe", own.name);
    EXPECT_EQ(SidText(getuid()), own.sid);
    const Listed other = Find(sim::HolderProcessId("viewer"));
    ASSERT_TRUE(other.found);
    // The other account's program is expected in session 2, the session the list then names
    // "RDP-Tcp#2".
    EXPECT_EQ(2u, other.session);
    EXPECT_EQ(SidText(sim::OtherAccountUid()), other.sid);

    WTS_SESSION_INFOW* sessions = nullptr;
    DWORD count = 0;
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count));
    std::string names;
    for (DWORD i = 0; i < count; ++i) names += std::to_string(sessions[i].SessionId) + " " + to_utf8(sessions[i].pWinStationName) + ";";
    WTSFreeMemory(sessions);
    // Sessions come out in ascending order, with 0 and 1 present whether or not a process runs in
    // them.
    EXPECT_EQ("0 Services;1 Console;2 RDP-Tcp#2;", names);
}

TEST(TerminalServices, WrongArgumentsAreRefused) {
    struct Case {
        const char* name;
        HANDLE server;
        DWORD reserved;
        DWORD version;
        bool list;
    };
    // Each case breaks exactly one rule that the enumeration checks, so every failure must set
    // ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {"another server", reinterpret_cast<HANDLE>(1), 0, 1, true},
        {"reserved not 0", WTS_CURRENT_SERVER_HANDLE, 1, 1, true},
        {"version 2", WTS_CURRENT_SERVER_HANDLE, 0, 2, true},
        {"no list", WTS_CURRENT_SERVER_HANDLE, 0, 1, false},
    };
    for (const Case& c : cases) {
        WTS_PROCESS_INFOW* info = nullptr;
        DWORD count = 0;
        EXPECT_FALSE(WTSEnumerateProcessesW(c.server, c.reserved, c.version, c.list ? &info : nullptr, &count)) << c.name;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError()) << c.name;
    }
    // Null must be accepted without effect.
    WTSFreeMemory(nullptr);
    // Null is not a window, so registration is refused.
    EXPECT_FALSE(WTSRegisterSessionNotification(nullptr, NOTIFY_FOR_THIS_SESSION));
}

TEST(TerminalServices, TheLibraryProgramsLoadByNameOffersTheCalls) {
    // The exports are found by the library's name.
    HMODULE wtsapi = LoadLibraryW(u"Wtsapi32.dll");
    ASSERT_NE(nullptr, wtsapi);
    for (const char* name : {"WTSEnumerateProcessesW", "WTSRegisterSessionNotification",
                             "WTSUnRegisterSessionNotification", "WTSEnumerateSessionsW", "WTSFreeMemory"}) {
        EXPECT_NE(nullptr, GetProcAddress(wtsapi, name)) << name;
    }
    FreeLibrary(wtsapi);
}

}  // namespace
