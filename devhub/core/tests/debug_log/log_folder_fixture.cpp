/*
 * Gives each test its own tree under /tmp, with a folder to name in "DiagPath" and a folder that
 * TMPDIR points at. SetDiagPath writes "DiagPath" under a fixed HKEY_CURRENT_USER key through the
 * platform registry calls. ReadFile returns a file's bytes unchanged, and TearDown removes the
 * whole tree, ignoring errors.
 */
#include "devhub/core/tests/debug_log/log_folder_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

void LogFolderTest::SetUp() {
    // mkdtemp rewrites the XXXXXX in place, so the name must live in a writable array.
    char root[] = "/tmp/devhub-logtest-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    m_root = root;
    m_logDir = m_root + "/diag";
    m_tempDir = m_root + "/temp";
    ASSERT_EQ(mkdir(m_logDir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_tempDir.c_str(), 0700), 0);
    // The 1 replaces any TMPDIR that is already set, so the log's temporary folder is always this
    // test's.
    setenv("TMPDIR", m_tempDir.c_str(), 1);
}

void LogFolderTest::TearDown() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(m_root, ignored);
}

void LogFolderTest::SetDiagPath(const std::string& value, DWORD dwType) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\DedUder\\Zem", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &hKey, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    const wstring16 wide = to_wide(value);
    if (dwType == REG_DWORD) {
        // Any number will do here: the cases only need a value that is not a string.
        const DWORD dwValue = 42;
        RegSetValueExW(hKey, u"DiagPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    } else {
        // The size in bytes includes the terminating null WCHAR.
        RegSetValueExW(hKey, u"DiagPath", 0, dwType, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(hKey);
}

std::string LogFolderTest::ReadFile(const std::string& path) {
    // Binary mode keeps every "\r", which the record-format test compares byte for byte. If the
    // file is missing, nothing is extracted and "" is returned.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
