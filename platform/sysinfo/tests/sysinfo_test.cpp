// The machine's version and system folder as its scenario sets them, and the
// system's error texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"
#include "sim/tests/world_fixture.h"

namespace {

TEST(SystemInformation, VersionFollowsTheScenario) {
    struct Case {
        const char* scenario;
        DWORD major;
        DWORD minor;
    };
    // The empty scenario is expected to give the default 6.1. The others set the version through
    // the machine's os-version line.
    const Case cases[] = {{"", 6, 1}, {"machine os-version=6.2\n", 6, 2}, {"machine os-version=5.0\n", 5, 0}};
    for (const Case& c : cases) {
        // Each case swaps in a new machine before asking, so the answers come from that scenario
        // alone.
        simtest::UseWorld(c.scenario);
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExW(&info)) << c.scenario;
        EXPECT_EQ(c.major, info.dwMajorVersion) << c.scenario;
        EXPECT_EQ(c.minor, info.dwMinorVersion) << c.scenario;
        EXPECT_EQ(VER_PLATFORM_WIN32_NT, info.dwPlatformId);
    }
    OSVERSIONINFOW shorter{};
    // Any size other than the exact struct size is refused. Two bytes short is enough to fail.
    shorter.dwOSVersionInfoSize = sizeof shorter - 2;
    EXPECT_FALSE(GetVersionExW(&shorter));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST(SystemInformation, SystemFolderAndItsBuffer) {
    simtest::UseWorld("machine system-folder=\"D:\\OS\\System\"\n");
    WCHAR folder[32];
    // Filling with '#' shows whether a call that is too small wrote anything.
    for (WCHAR& c : folder) c = u'#';
    // "D:\OS\System" is 12 characters. A buffer of 12 has no room for the terminator, so 13 comes
    // back.
    EXPECT_EQ(13u, GetSystemDirectoryW(folder, 12));  // too small: the size needed, nothing written
    EXPECT_EQ(u'#', folder[0]);
    EXPECT_EQ(12u, GetSystemDirectoryW(folder, 32));
    EXPECT_EQ(u"D:\\OS\\System", std::u16string(folder));
    simtest::UseWorld("machine system-folder=none\n");
    EXPECT_EQ(0u, GetSystemDirectoryW(folder, 32));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST(SystemInformation, ErrorTexts) {
    struct Case {
        DWORD code;
        const char* text;
    };
    const Case cases[] = {{5, "Access is denied.\r\n"},
                          {87, "The parameter is incorrect.\r\n"},
                          {1167, "The device is not connected.\r\n"}};
    for (const Case& c : cases) {
        LPWSTR allocated = nullptr;
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                            c.code, 0, reinterpret_cast<LPWSTR>(&allocated), 0, nullptr);
        ASSERT_NE(nullptr, allocated) << c.code;
        EXPECT_EQ(std::string(c.text), to_utf8(allocated));
        EXPECT_EQ(wstr_len(allocated), length);
        LocalFree(allocated);
        WCHAR small[8];
        // Every text here is at least 19 characters with its "\r\n", so an 8-character buffer is
        // always too small.
        EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, small, 8, nullptr));
        EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    }
    LPWSTR allocated = nullptr;
    // A number missing from the table fails before anything is allocated.
    EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 0xDEAD, 0,
                                 reinterpret_cast<LPWSTR>(&allocated), 0, nullptr));
    EXPECT_EQ(ERROR_MR_MID_NOT_FOUND, GetLastError());
    // On failure the output pointer is left as it was.
    EXPECT_EQ(nullptr, allocated);
}

}  // namespace
