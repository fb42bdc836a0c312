/*
 * Creates one temporary folder per process, names its log file in the registry as DiagPath, and
 * has each LogCapture remember the file's size when it is built so that Text returns only bytes
 * appended since.
 */
#include "devhub/discovery/tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

namespace testing_support {
namespace {

// The process's log folder, named in the registry once and removed at exit.
class LogFolder {
public:
    LogFolder() {
        // mkdtemp replaces the Xs in place with a unique name and creates the folder.
        char folder[] = "/tmp/devhub-log-XXXXXX";
        if (mkdtemp(folder)) m_path = folder;
        HKEY hKey = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\DedUder\\Zem", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
            return;
        // "DiagPath" names the log file itself.
        const wstring16 value = to_wide(m_path + "/ZemDebugOut.txt");
        RegSetValueExW(hKey, u"DiagPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(hKey);
    }
    ~LogFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const LogFolder& ProcessLogFolder() {
    // Built on the first call, which is when the registry is written; destroyed at process exit,
    // which deletes the folder and the log.
    static const LogFolder folder;
    return folder;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

LogCapture::LogCapture() {
    EXPECT_FALSE(Folder().empty());
    // A log file that does not exist yet reads as empty, so the capture then starts at offset
    // zero.
    m_start = ReadFile(FilePath()).size();
}

const std::string& LogCapture::Folder() const { return ProcessLogFolder().Path(); }

std::string LogCapture::Text() const {
    const std::string text = ReadFile(FilePath());
    // E.g. 120 bytes at construction and 180 now give the last 60; a file no longer than the start
    // gives empty text.
    return text.size() > m_start ? text.substr(m_start) : std::string();
}

}  // namespace testing_support
