// Processes as the platform shows them: the host's own (this test), the
// machine's (a program that holds a simulated camera), and the failures of
// opening and reading them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/loader/loader.h"
#include "platform/process/processes.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "sim/machine/sim_system.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace {

// The expected path, read the same way the platform reads it; empty if the link cannot be read.
std::u16string OwnImage() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return to_wide(std::string(path, n > 0 ? static_cast<size_t>(n) : 0));
}

// Opens, reads and closes in one step. *error gets the code of whichever step failed, and a failed
// open returns a marker that never equals a real path.
std::u16string ModulePath(DWORD pid, DWORD* error, DWORD access = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ) {
    HANDLE process = OpenProcess(access, FALSE, pid);
    if (process == nullptr) {
        *error = GetLastError();
        return u"(not opened)";
    }
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameExW(process, nullptr, path, MAX_PATH);
    *error = length == 0 ? GetLastError() : ERROR_SUCCESS;
    CloseHandle(process);
    // A failed read has length 0 and so gives an empty string.
    return std::u16string(path, length);
}

TEST(Processes, TheCurrentProcessIsTheHostsOwn) {
    EXPECT_EQ(static_cast<DWORD>(getpid()), GetCurrentProcessId());
    EXPECT_EQ(GetCurrentProcessId(), GetProcessId(GetCurrentProcess()));
    DWORD error = 0;
    // Opening by id goes through the registered ProcessObject path, not the pseudo handle.
    EXPECT_EQ(OwnImage(), ModulePath(GetCurrentProcessId(), &error));
    EXPECT_EQ(ERROR_SUCCESS, error);
    // The same through the system library a program loads by name.
    HMODULE kernel = LoadLibraryW(u"KERNEL32.DLL");
    ASSERT_NE(nullptr, kernel);
    // The exported entry must behave as the platform function itself: both return the same pseudo
    // handle.
    auto current = reinterpret_cast<HANDLE (*)()>(GetProcAddress(kernel, "GetCurrentProcess"));
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(GetCurrentProcess(), current());
    FreeLibrary(kernel);
}

TEST(Processes, AShortBufferGetsATerminatedBeginning) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(nullptr, process);
    WCHAR path[8];
    for (WCHAR& c : path) c = u'#';
    // A buffer of 5 takes 4 characters and a terminator, so std::u16string(path) stops there.
    // path[5] keeping '#' shows that nothing was written past nSize.
    EXPECT_EQ(4u, GetModuleFileNameExW(process, nullptr, path, 5));
    EXPECT_EQ(OwnImage().substr(0, 4), std::u16string(path));
    EXPECT_EQ(u'#', path[5]);
    // Any non-null module on a real process handle is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(0u, GetModuleFileNameExW(process, reinterpret_cast<HMODULE>(1), path, 8));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    CloseHandle(process);
}

TEST(Processes, OpeningAndReadingFailures) {
    struct Case {
        const char* name;
        DWORD pid;
        DWORD access;
        DWORD error;
    };
    // The last case opens fine but fails in GetModuleFileNameExW, since limited query lacks
    // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ.
    const Case cases[] = {
        {"no process 0", 0, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, ERROR_INVALID_PARAMETER},
        {"no such host process", 0x3FFFFFF0, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, ERROR_INVALID_PARAMETER},
        {"no such machine process", 0x4FFFFFF0, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, ERROR_INVALID_PARAMETER},
        {"opened without the right to read", GetCurrentProcessId(), PROCESS_QUERY_LIMITED_INFORMATION,
         ERROR_ACCESS_DENIED},
    };
    // Open and read failures are compared alike, because ModulePath reports whichever step failed.
    for (const Case& c : cases) {
        DWORD error = 0;
        ModulePath(c.pid, &error, c.access);
        EXPECT_EQ(c.error, error) << c.name;
    }
    // A null handle is neither the pseudo handle nor a registered process, so it fails before the
    // buffer is looked at.
    EXPECT_EQ(0u, GetModuleFileNameExW(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(Processes, AProgramHoldingACameraIsAProcessOfTheMachineWhileItHoldsIt) {
    // The world holds one device used by meeting-app, which makes that program one of the
    // machine's processes.
    simtest::UseWorld("device mx7700-camera in-use-by=meeting-app\n");
    const DWORD pid = sim::HolderProcessId("meeting-app");
    DWORD error = 0;
    // The path comes from the machine's stored image path, not from /proc.
    EXPECT_EQ(u"C:\\Program Files\\meeting-app\\meeting-app.exe", ModulePath(pid, &error));
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    ASSERT_NE(nullptr, process);
    std::string output;
    // Releasing the camera ends the holder process, while the handle opened above stays open.
    ASSERT_TRUE(sim::RunCommand("in-use-by camera none", &output)) << output;
    // The program let go and ended: its handle can no longer read it.
    WCHAR path[MAX_PATH] = {};
    // The handle is still valid, but the id is no longer found, so the read fails with
    // ERROR_PARTIAL_COPY.
    EXPECT_EQ(0u, GetModuleFileNameExW(process, nullptr, path, MAX_PATH));
    EXPECT_EQ(ERROR_PARTIAL_COPY, GetLastError());
    CloseHandle(process);
    // Opening the same id afresh now fails at OpenProcess itself.
    ModulePath(pid, &error);
    EXPECT_EQ(ERROR_INVALID_PARAMETER, error);
}

}  // namespace
