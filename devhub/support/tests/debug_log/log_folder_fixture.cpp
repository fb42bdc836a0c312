/*
 * Builds one test's private stage and undoes it in TearDown: a fresh folder under /tmp holding
 * "diag" and "temp", TMPDIR pointed at "temp", and the working folder moved into that root. SetUp
 * must therefore run before anything logs. SetDiagPath writes the value the log reads as raw bytes
 * of any requested type, so a test can hand the log unterminated or wrongly typed data. ReadFile
 * and FilesUnderRoot then read back every byte the log wrote.
 */
#include "devhub/support/tests/debug_log/log_folder_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

void LogFolderTest::SetUp() {
    // mkdtemp replaces the six X's in place, so the template must be a writable array, not a
    // pointer to a literal.
    char root[] = "/tmp/devhub-logtest-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    m_root = root;
    m_logDir = m_root + "/diag";
    m_tempDir = m_root + "/temp";
    ASSERT_EQ(mkdir(m_logDir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_tempDir.c_str(), 0700), 0);
    // TMPDIR is the temporary folder the platform reports, so the log's default file lands at
    // m_root/temp/ZemDebugOut.txt.
    setenv("TMPDIR", m_tempDir.c_str(), 1);
    // Relative "DiagPath" values then land inside m_root.
    m_savedWorkingFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(m_root);
}

void LogFolderTest::TearDown() {
    // The working folder is restored first so that root is no longer current while it is removed;
    // the error_code overloads keep a failing step from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::current_path(m_savedWorkingFolder, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

void LogFolderTest::SetDiagPath(const std::string& value, DWORD dwType, bool bTerminated) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\DedUder\\Zem", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &hKey, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    const wstring16 wide = to_wide(value);
    if (dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_MULTI_SZ) {
        // Example: "diag/mine.log" is 13 characters, so it is written as 28 bytes when terminated
        // and 26 when not.
        const size_t chars = wide.size() + (bTerminated ? 1 : 0);
        RegSetValueExW(hKey, u"DiagPath", 0, dwType, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>(chars * sizeof(WCHAR)));
    } else {
        // Any non-string type gets the four bytes of 42, and the text argument is ignored.
        const DWORD dwValue = 42;
        RegSetValueExW(hKey, u"DiagPath", 0, dwType, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    }
    RegCloseKey(hKey);
}

std::string LogFolderTest::ReadFile(const std::string& path) {
    // Binary mode returns the log's "\r\r\n" line ends byte for byte; a file that cannot be opened
    // yields an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, std::string> LogFolderTest::FilesUnderRoot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), m_root).string()] = ReadFile(entry.path().string());
    return files;
}
