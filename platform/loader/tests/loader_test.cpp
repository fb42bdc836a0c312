// The library loader against two tiny libraries built beside the test and a
// text file that carries a shared-object name.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/loader/loader.h"
#include "platform/types/wstr.h"

namespace {

// The test libraries are built beside the test executable. This returns that folder without a
// trailing slash, and the buffer leaves one byte for the terminator.
std::string executable_folder() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

using ProbeFunction = int (*)();

class Loader : public ::testing::Test {
protected:
    // Restores the default search folder even when a test fails after redirecting it.
    void TearDown() override { SetLibrarySearchFolder(nullptr); }

    static HMODULE load(const std::string& name) { return LoadLibraryW(to_wide(name).c_str()); }
};

// error is checked only when loads is false.
struct LoadCase {
    std::string name;
    bool loads;
    DWORD error;
};

// ".dll" in either case, or no ending at all, resolves to lib…so in the executable's folder, while
// an absolute path loads as given. A resolved file that does not exist fails as
// ERROR_MOD_NOT_FOUND before dlopen. "missing_library.so" has no folder, so the dynamic linker
// searches and fails, also giving ERROR_MOD_NOT_FOUND. The junk library exists but cannot load,
// giving ERROR_BAD_FORMAT. The empty name gives ERROR_INVALID_PARAMETER.
TEST_F(Loader, LoadOutcomeFollowsNameAndFile) {
    const std::string folder = executable_folder();
    const LoadCase cases[] = {
        {"loader_probe.dll", true, 0},
        {"loader_probe.DLL", true, 0},
        {"loader_probe", true, 0},
        {"loader_blank.dll", true, 0},
        {folder + "/libloader_probe.so", true, 0},
        {"missing_library.dll", false, ERROR_MOD_NOT_FOUND},
        {folder + "/libmissing_library.so", false, ERROR_MOD_NOT_FOUND},
        {"missing_library.so", false, ERROR_MOD_NOT_FOUND},
        {"loader_junk.dll", false, ERROR_BAD_FORMAT},
        {folder + "/libloader_junk.so", false, ERROR_BAD_FORMAT},
        {"", false, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Clearing the error first keeps an earlier case's error from satisfying this one.
        SetLastError(0);
        HMODULE module = load(c.name);
        EXPECT_EQ(module != nullptr, c.loads) << c.name;
        if (module) {
            EXPECT_EQ(FreeLibrary(module), TRUE) << c.name;
        } else {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
}

TEST_F(Loader, ExtendedLoadWithAlteredSearchPathFindsTheSameLibrary) {
    // LoadLibraryExW does not look at its flags, so this load is the same module that
    // GetModuleHandleW finds by name.
    HMODULE module = LoadLibraryExW(u"loader_probe.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, GetModuleHandleW(u"loader_probe.dll"));
    FreeLibrary(module);
}

TEST_F(Loader, GetProcAddressFindsExportsByPlainName) {
    HMODULE probe = load("loader_probe.dll");
    HMODULE blank = load("loader_blank.dll");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(blank, nullptr);

    const auto answer = reinterpret_cast<ProbeFunction>(GetProcAddress(probe, "loader_probe_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    struct {
        HMODULE module;
        const char* name;
        DWORD error;
    } const missing[] = {
        {blank, "loader_probe_answer", ERROR_PROC_NOT_FOUND},
        {probe, "LOADER_PROBE_ANSWER", ERROR_PROC_NOT_FOUND},  // Export names are exact.
        {probe, reinterpret_cast<const char*>(std::uintptr_t{1}), ERROR_PROC_NOT_FOUND},  // An ordinal.
        {nullptr, "loader_probe_answer", ERROR_INVALID_HANDLE},
        {reinterpret_cast<HMODULE>(std::uintptr_t{0x1234}), "loader_probe_answer", ERROR_INVALID_HANDLE},
    };
    for (const auto& m : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(m.module, m.name), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
    FreeLibrary(blank);
    FreeLibrary(probe);
}

// Both names resolve to the same file, so the handles are equal and the count is 2. After one free
// the module still answers. After the second, its entry is erased: lookups fail, and a third free
// returns FALSE with ERROR_INVALID_HANDLE.
TEST_F(Loader, ModuleStaysUntilEveryLoadIsFreed) {
    HMODULE first = load("loader_probe.dll");
    HMODULE second = load("loader_probe.DLL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);

    EXPECT_EQ(FreeLibrary(first), TRUE);
    EXPECT_NE(GetProcAddress(first, "loader_probe_answer"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"loader_probe.dll"), first);

    EXPECT_EQ(FreeLibrary(second), TRUE);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"loader_probe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(first, "loader_probe_answer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(FreeLibrary(first), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The null module maps to the executable's entry, whose path was read from /proc/self/exe when the
// table was built.
TEST_F(Loader, NullModuleMeansTheExecutable) {
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(FreeLibrary(self), TRUE);  // Never actually unloaded.
    EXPECT_EQ(GetModuleHandleW(nullptr), self);

    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    WCHAR name[4096];
    const DWORD length = GetModuleFileNameW(nullptr, name, 4096);
    EXPECT_EQ(to_utf8(name), exe);
    EXPECT_EQ(length, wstr_len(name));
    EXPECT_EQ(GetModuleFileNameW(self, name, 4096), length);
}

TEST_F(Loader, ModuleFileNameOfALibraryIsItsFullPath) {
    HMODULE probe = load("loader_probe.dll");
    ASSERT_NE(probe, nullptr);
    WCHAR name[4096];
    const DWORD length = GetModuleFileNameW(probe, name, 4096);
    // The stored path is canonical, which matches the folder that readlink resolved.
    EXPECT_EQ(to_utf8(name), executable_folder() + "/libloader_probe.so");
    EXPECT_EQ(length, wstr_len(name));

    // A short buffer gets the cut, terminated path and the buffer's size.
    WCHAR short_name[8];
    SetLastError(0);
    // With 8 characters of room, the call returns 8 and the buffer holds the first 7 characters
    // plus the terminator.
    EXPECT_EQ(GetModuleFileNameW(probe, short_name, 8), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wstring16(short_name), wstring16(name).substr(0, 7));
    FreeLibrary(probe);

    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(probe, name, 4096), 0u);  // Freed: no longer a module.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// The temporary folder holds a text file named libloader_probe.so and an empty libempty.so. Both
// exist, so dlopen is tried and fails with ERROR_BAD_FORMAT. loader_blank is absent there, and no
// SetDllDirectoryW folder is set, so it fails with ERROR_MOD_NOT_FOUND.
TEST_F(Loader, SearchFolderCanBeRedirected) {
    char folder_template[] = "/tmp/loader_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const std::string folder = folder_template;
    std::ofstream(folder + "/libloader_probe.so") << "not an ELF file\n";
    std::ofstream(folder + "/libempty.so");

    SetLibrarySearchFolder(folder.c_str());
    const LoadCase cases[] = {
        {"loader_probe.dll", false, ERROR_BAD_FORMAT},  // The impostor in the new folder.
        {"empty.dll", false, ERROR_BAD_FORMAT},
        {"loader_blank.dll", false, ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // Back on the default folder, the real probe library loads again.
    SetLibrarySearchFolder(nullptr);
    HMODULE probe = load("loader_probe.dll");
    EXPECT_NE(probe, nullptr);
    FreeLibrary(probe);

    unlink((folder + "/libloader_probe.so").c_str());
    unlink((folder + "/libempty.so").c_str());
    rmdir(folder.c_str());
}

}  // namespace
