#include "devhub/support/debug_log.h"

#include <iterator>
#include <mutex>
#include <string>

#include "devhub/support/debug_log_file.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/types/wstr.h"

namespace {
constexpr WCHAR kLogKey[] = u"Software\\DedUder\\Zem";
constexpr WCHAR kLogPathValue[] = u"DiagPath";
constexpr WCHAR kLogFileName[] = u"ZemDebugOut.txt";
constexpr size_t kPathChars = MAX_PATH;  // with the terminator
constexpr size_t kMinPathChars = 4;      // shorter values are ignored
// The longest temporary folder that leaves room for the file name and the
// terminator within kPathChars.
constexpr DWORD kMaxTempFolderChars = kPathChars - (std::size(kLogFileName) - 1) - 1;
constexpr size_t kMessageChars = 1024;

std::once_flag g_pathOnce;
std::string g_logPath;  // empty: there is no usable log file

// "DiagPath" as a terminated string of kMinPathChars..kPathChars-1
// characters, or empty when missing, of another type, unterminated, short
// or long. An expandable string is taken as it is.
wstring16 ReadConfiguredPath() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLogKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return {};
    WCHAR buffer[kPathChars] = {};
    DWORD dwType = REG_NONE;
    DWORD cbData = sizeof(buffer);
    const LSTATUS status =
        RegQueryValueExW(hKey, kLogPathValue, nullptr, &dwType, reinterpret_cast<BYTE*>(buffer), &cbData);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS || (dwType != REG_SZ && dwType != REG_EXPAND_SZ)) return {};
    const wstring16_view data(buffer, cbData / sizeof(WCHAR));
    const size_t length = data.find(u'\0');
    if (length == wstring16_view::npos || length < kMinPathChars) return {};
    return wstring16(data.substr(0, length));
}

// The file name in the temporary folder, or empty when the folder is unknown
// or too long to leave room for the name.
wstring16 TemporaryLogPath() {
    WCHAR folder[kPathChars] = {};
    const DWORD length = GetTempPathW(static_cast<DWORD>(kPathChars), folder);
    if (length == 0 || length > kMaxTempFolderChars) return {};
    return wstring16(folder, length) + kLogFileName;
}

// A configured path is final: when it cannot be opened (a folder, a missing
// or read-only location) its records are lost rather than sent elsewhere.
void DetermineLogPath() {
    wstring16 path = ReadConfiguredPath();
    if (path.empty()) path = TemporaryLogPath();
    g_logPath = to_utf8(path);
}

// The log has always been written in text mode: every line feed is stored as
// CR LF, including those of the explicit CR LF separators.
void AppendTextMode(std::string* out, std::string_view text) {
    for (char c : text) {
        if (c == '\n') *out += '\r';
        *out += c;
    }
}
}  // namespace

void LogDebugMessage(const WCHAR* pszMessage, const char* pszSourceFile, int nLine) {
    std::call_once(g_pathOnce, DetermineLogPath);
    if (g_logPath.empty()) return;
    std::string record;
    AppendTextMode(&record, to_utf8(pszMessage ? pszMessage : u""));
    AppendTextMode(&record, "\r\n");
    AppendTextMode(&record, pszSourceFile ? pszSourceFile : "");
    AppendTextMode(&record, "\r\n");
    AppendTextMode(&record, "Line: " + std::to_string(nLine));
    AppendTextMode(&record, "\r\n");
    AppendToLogFile(g_logPath, record);
}

void LogDebugMessageValue(const WCHAR* pszMessage, LONG lValue, const char* pszSourceFile, int nLine) {
    WCHAR text[kMessageChars] = {};
    wstr_format(text, kMessageChars, "%ls: %d", pszMessage ? pszMessage : u"", lValue);
    LogDebugMessage(text, pszSourceFile, nLine);
}
