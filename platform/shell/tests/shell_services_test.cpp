// The shell's named folders, path joining and checks on the machine's file
// system and the host's, and starting programs: the machine's page program
// is recorded with its parameters; a host program gets the parameter text as
// one argument, without a command interpreter, and is reaped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process/processes.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"
#include "platform/shell/shlwapi.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/tests/world_fixture.h"

namespace {

// Finds the folder of the running test binary, where argument_probe is built. A failed readlink
// gives an empty string.
std::string ExecutableFolder() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

std::string CommonFiles() {
    WCHAR path[MAX_PATH] = {};
    const HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, path);
    // Any failure becomes "error", so each case below compares a single string.
    return SUCCEEDED(hr) ? to_utf8(path) : "error";
}

TEST(ShellFolders, TheCommonProgramFilesFolderIsTheMachines) {
    simtest::UseWorld("");
    EXPECT_EQ("C:\\Program Files\\Common Files", CommonFiles());
    simtest::UseWorld("machine common-files=\"E:\\Shared\"\n");
    EXPECT_EQ("E:\\Shared", CommonFiles());
    simtest::UseWorld("machine common-files=none\n");
    EXPECT_EQ("error", CommonFiles());
    WCHAR path[MAX_PATH];
    // 0x0005 is neither of the two folders the call serves, so it is rejected rather than looked
    // up.
    EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, path));
}

TEST(ShellPaths, JoiningWithOneSeparator) {
    struct Case {
        const char16_t* folder;
        const char16_t* more;
        const char* appended;
        const char* combined;
    };
    // The cases show that separators collapse to one, an empty part changes nothing, and a host
    // folder joins with '/'. A full second path is appended as plain text but taken alone when
    // combining.
    const Case cases[] = {
        {u"C:\\A", u"B.dll", "C:\\A\\B.dll", "C:\\A\\B.dll"},
        {u"C:\\A\\", u"\\B\\C.dll", "C:\\A\\B\\C.dll", "C:\\A\\B\\C.dll"},
        {u"C:\\A", u"", "C:\\A", "C:\\A"},
        {u"/tmp", u"x", "/tmp/x", "/tmp/x"},
        {u"C:\\A", u"D:\\B", "C:\\A\\D:\\B", "D:\\B"},
    };
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH] = {};
        wstr_copy(path, MAX_PATH, c.folder);
        EXPECT_TRUE(PathAppendW(path, c.more)) << to_utf8(c.folder);
        EXPECT_EQ(c.appended, to_utf8(path));
        WCHAR combined[MAX_PATH] = {};
        EXPECT_EQ(combined, PathCombineW(combined, c.folder, c.more));
        EXPECT_EQ(c.combined, to_utf8(combined));
    }
    // Too long: nothing changes, the call fails.
    WCHAR path[MAX_PATH] = u"C:\\A";
    // The name alone has MAX_PATH characters, so neither call can fit it with a terminator.
    const std::u16string longName(MAX_PATH, u'x');
    EXPECT_FALSE(PathAppendW(path, longName.c_str()));
    EXPECT_EQ("C:\\A", to_utf8(path));
    WCHAR combined[MAX_PATH] = u"old";
    EXPECT_EQ(nullptr, PathCombineW(combined, u"C:\\A", longName.c_str()));
    EXPECT_EQ(u'\0', combined[0]);
    EXPECT_FALSE(PathAppendW(nullptr, u"x"));
}

TEST(ShellPaths, WhatExistsOnTheMachineAndTheHost) {
    // The machine gets one effect library; the cases check that lookups on the machine ignore case
    // and accept '/', and that host paths go through stat.
    simtest::UseWorld("machine effect-libraries=Pindara.dll\n");
    struct Case {
        const char16_t* path;
        DWORD attributes;
    };
    const Case cases[] = {
        {u"C:\\Program Files\\Common Files\\Deduder\\NBVFX\\Pindara.dll", FILE_ATTRIBUTE_ARCHIVE},
        {u"c:/program files/common files/deduder/nbvfx/PINDARA.DLL", FILE_ATTRIBUTE_ARCHIVE},
        {u"C:\\Program Files\\Common Files\\Deduder\\NBVFX\\Quorbex.dll", INVALID_FILE_ATTRIBUTES},
        {u"C:\\Program Files\\Common Files\\Deduder\\NBVFX", FILE_ATTRIBUTE_DIRECTORY},
        {u"C:\\Program Files\\Common Files\\", FILE_ATTRIBUTE_DIRECTORY},
        {u"C:\\Windows\\System32\\OrvDPPApp.exe", FILE_ATTRIBUTE_ARCHIVE},
        {u"D:\\", INVALID_FILE_ATTRIBUTES},
        {u"/tmp", FILE_ATTRIBUTE_DIRECTORY},
        {u"/proc/self/exe", FILE_ATTRIBUTE_ARCHIVE},
        {u"/no/such/file", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.attributes, GetFileAttributesW(c.path)) << to_utf8(c.path);
        EXPECT_EQ(c.attributes != INVALID_FILE_ATTRIBUTES, PathFileExistsW(c.path) == TRUE) << to_utf8(c.path);
    }
    EXPECT_FALSE(PathFileExistsW(nullptr));
    // An empty path fails at once and sets ERROR_INVALID_PARAMETER.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u""));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

SHELLEXECUTEINFOW Start(const char16_t* file, const char16_t* parameters, const char16_t* verb = u"open") {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // With this mask every successful start returns a process handle, which the test must close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

TEST(ShellStart, TheMachinesPageProgramIsRecordedWithItsParameters) {
    simtest::UseWorld("");
    // Earlier starts are cleared, so exactly one recorded start is expected afterwards.
    sim::machine().system().ClearStarts();
    SHELLEXECUTEINFOW info = Start(u"C:\\Windows\\System32\\OrvDPPApp.exe", u"vid=1&pid=2");
    ASSERT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(nullptr, info.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 0));  // it ends at once
    CloseHandle(info.hProcess);
    const auto starts = sim::machine().system().Starts();
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ(u"vid=1&pid=2", starts[0].parameters);
}

TEST(ShellStart, StartsThatFail) {
    // With no page program on the machine, starting it must fail as a missing file.
    simtest::UseWorld("machine page-program=no\n");
    struct Case {
        const char* name;
        const char16_t* file;
        const char16_t* verb;
        DWORD error;
    };
    const Case cases[] = {
        {"not installed", u"C:\\Windows\\System32\\OrvDPPApp.exe", u"open", ERROR_FILE_NOT_FOUND},
        {"relative name (never searched)", u"OrvDPPApp.exe", u"open", ERROR_FILE_NOT_FOUND},
        {"no such host program", u"/no/such/program", u"open", ERROR_FILE_NOT_FOUND},
        {"another verb", u"/bin/true", u"runas", ERROR_NO_ASSOCIATION},
        {"no file", u"", u"open", ERROR_FILE_NOT_FOUND},
    };
    // Every failure must also leave hProcess null and hInstApp at 32 or below.
    for (const Case& c : cases) {
        SHELLEXECUTEINFOW info = Start(c.file, nullptr, c.verb);
        EXPECT_FALSE(ShellExecuteExW(&info)) << c.name;
        EXPECT_EQ(c.error, GetLastError()) << c.name;
        EXPECT_EQ(nullptr, info.hProcess) << c.name;
        EXPECT_LE(reinterpret_cast<INT_PTR>(info.hInstApp), 32) << c.name;
    }
}

TEST(ShellStart, AHostProgramGetsTheParameterTextAsOneArgumentAndIsReaped) {
    // The process id in the file name keeps separate runs from sharing one output file.
    const std::string out = testing::TempDir() + "argument_probe_" + std::to_string(getpid()) + ".txt";
    // The probe reads its output file name from this variable.
    ASSERT_EQ(0, setenv("ARGUMENT_PROBE_OUT", out.c_str(), 1));
    const std::u16string program = to_wide(ExecutableFolder() + "/argument_probe");
    // Characters a command interpreter would act on.
    const char16_t* parameters = u"vid=12154&pid=2849 & echo planted; $(id) `id` > /tmp/x";
    SHELLEXECUTEINFOW info = Start(program.c_str(), parameters);
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();
    ASSERT_NE(nullptr, info.hProcess);
    // The pid is read before the handle is closed, for the waitpid check at the end.
    const DWORD pid = GetProcessId(info.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 20000));
    CloseHandle(info.hProcess);
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    // An argument count of 2 is the program name plus the whole parameter text as one argument,
    // unchanged.
    EXPECT_EQ("2\n" + to_utf8(parameters), text.str());
    std::remove(out.c_str());
    // Already reaped: nothing is left to wait for.
    int status = 0;
    // An error of ECHILD means no child with this pid is left to wait for, since the platform has
    // already reaped it.
    EXPECT_EQ(-1, waitpid(static_cast<pid_t>(pid), &status, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}

}  // namespace
