// Whether a process runs under the caller's account, on the platform's
// process table (this test process, the programs holding simulated cameras)
// and on system libraries that are missing, incomplete or failing.
#include "devhub/support/process_tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/loader/builtin_modules.h"
#include "platform/process/process_table.h"
#include "platform/process/processes.h"
#include "platform/security/account_sids.h"
#include "sim/machine/sim_system.h"
#include "sim/tests/world_fixture.h"

namespace {

// A process id no process has. With working libraries the answer for it is "no", so a "yes" shows
// that the check could not run.
constexpr DWORD kNoSuchProcess = 0x3FFFFFF0;

using Exports = std::vector<BuiltInExport>;

// A system library changed (an empty table: missing) and put back however
// the test ends.
class ModuleSwap {
public:
    // Withdraws the library and registers the changed table only if it is non-empty, so an empty
    // table leaves the library absent. The destructor registers the original table again.
    ModuleSwap(const char* name, const std::function<Exports(const Exports&)>& change) : m_name(name) {
        m_original = WithdrawBuiltInModule(name);
        const Exports changed = change(m_original);
        if (!changed.empty()) RegisterBuiltInModule(name, changed);
    }
    ~ModuleSwap() { RegisterBuiltInModule(m_name.c_str(), m_original); }

private:
    std::string m_name;
    Exports m_original;
};

Exports Missing(const Exports&) { return {}; }

// The table without one export, or with it replaced.
std::function<Exports(const Exports&)> Without(const std::string& name, FARPROC with = nullptr) {
    // Copies every export except the named one; with a replacement, that one entry is swapped in.
    // For example, Without("WTSFreeMemory") drops only the freeing function.
    return [name, with](const Exports& exports) {
        Exports changed;
        for (const BuiltInExport& entry : exports) {
            if (entry.name != name) changed.push_back(entry);
            else if (with != nullptr) changed.push_back({name, with});
        }
        return changed;
    };
}

// Fails as if access were denied, so the caller's own account cannot be read.
BOOL FailingTokenInformation(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, DWORD*) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// 2000 processes of the caller's account; the one asked about comes last.
BOOL CrowdedList(HANDLE, DWORD, DWORD, WTS_PROCESS_INFOW** ppInfo, DWORD* pCount) {
    static std::vector<BYTE> sid = platform::security::SidOfUid(platform::process::CurrentUid());
    static char16_t name[] = u"busy.exe";
    auto* list = new WTS_PROCESS_INFOW[2000];
    for (DWORD i = 0; i < 2000; ++i) list[i] = {1, 1000 + i, name, sid.data()};
    *ppInfo = list;
    *pCount = 2000;
    return TRUE;
}
void FreeCrowdedList(void* pMemory) { delete[] static_cast<WTS_PROCESS_INFOW*>(pMemory); }

// A fresh CProcessTools for each question, with only an exact TRUE counting as "yes".
bool Ask(DWORD pid) { return CProcessTools().IsProcessOfCurrentUser(pid) == TRUE; }

TEST(ProcessTools, AccountsOfRealAndSimulatedProcesses) {
    // Two simulated cameras are in use: one held by a program of this account, the other by a
    // program of the account "other".
    simtest::UseWorld(
        "device mx7700-camera in-use-by=meeting-app\n"
        "device mx7700-camera name=camera2 in-use-by=viewer holder-user=other\n");
    struct Case {
        const char* name;
        DWORD pid;
        bool same;
    };
    const Case cases[] = {
        {"this process", GetCurrentProcessId(), true},
        {"a program of this account", sim::HolderProcessId("meeting-app"), true},
        {"a program of another account in another session", sim::HolderProcessId("viewer"), false},
        {"a process that does not exist", kNoSuchProcess, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.same, Ask(c.pid)) << c.name;
}

TEST(ProcessTools, WhenItCannotTellTheAnswerIsYes) {
    simtest::UseWorld("");
    // The baseline: with nothing altered, a process that does not exist is "no". Each case below
    // answers "yes" only when the check cannot be carried out.
    ASSERT_FALSE(Ask(kNoSuchProcess));
    {
        // Version 5.0 is below the supported 5.1, so the answer falls back to "yes"; at 5.1 the
        // check runs and says "no".
        simtest::UseWorld("machine os-version=5.0\n");
        EXPECT_TRUE(Ask(kNoSuchProcess)) << "older than 5.1";
        simtest::UseWorld("machine os-version=5.1\n");
        EXPECT_FALSE(Ask(kNoSuchProcess)) << "5.1";
    }
    struct Case {
        const char* name;
        const char* library;
        std::function<Exports(const Exports&)> change;
        bool answer;
    };
    const Case cases[] = {
        {"no terminal services", "Wtsapi32.dll", Missing, true},
        {"no kernel library", "KERNEL32.DLL", Missing, true},
        {"a needed function missing", "ADVAPI32.DLL", Without("ConvertSidToStringSidW"), true},
        {"the list cannot be freed", "Wtsapi32.dll", Without("WTSFreeMemory"), true},
        {"a function it does not use missing", "ADVAPI32.DLL", Without("LookupAccountSidW"), false},
        {"the caller's account unreadable", "ADVAPI32.DLL",
         Without("GetTokenInformation", AsExport(&FailingTokenInformation)), true},
    };
    for (const Case& c : cases) {
        // The swap lives inside the loop, so each library is restored before the next case alters
        // another.
        ModuleSwap swap(c.library, c.change);
        EXPECT_EQ(c.answer, Ask(kNoSuchProcess)) << c.name;
    }
}

TEST(ProcessTools, AProcessFarDownALongListIsStillFound) {
    ModuleSwap wts("Wtsapi32.dll", [](const Exports&) {
        return Exports{{"WTSEnumerateProcessesW", AsExport(&CrowdedList)}, {"WTSFreeMemory", AsExport(&FreeCrowdedList)}};
    });
    // The last of the 2000 entries, 1000 + 1999, is found; 999 appears nowhere in the list.
    EXPECT_TRUE(Ask(1000 + 1999));
    EXPECT_FALSE(Ask(999));
}

TEST(ProcessTools, ErrorTexts) {
    struct Case {
        DWORD code;
        const char16_t* text;
    };
    const Case cases[] = {{5, u"Access is denied."}, {87, u"The parameter is incorrect."},
                          {0xDEAD, u"UNKNOWN_ERROR_STRING"}};
    // Known codes give the platform's message text, and a code without one gives
    // "UNKNOWN_ERROR_STRING".
    for (const Case& c : cases) EXPECT_EQ(wstring16(c.text), CProcessTools::ErrorText(c.code)) << c.code;
}

}  // namespace
