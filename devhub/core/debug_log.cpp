#include "devhub/core/debug_log.h"

#include <mutex>
#include <string>

#include "devhub/core/debug_log_file.h"
#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

namespace {
constexpr WCHAR kLogKey[] = u"Software\\DedUder\\Zem";
constexpr WCHAR kLogFolderValue[] = u"DiagPath";
constexpr char kLogFileName[] = "ZemDebugOut.txt";
constexpr size_t kPathChars = MAX_PATH;   // with the terminator
constexpr size_t kMinFolderChars = 4;     // shorter values are ignored
constexpr size_t kMessageChars = 1024;

std::once_flag g_pathOnce;
std::string g_logPath;  // empty: there is no usable log file

// "DiagPath" as a terminated string of kMinFolderChars..kPathChars-1
// characters, or empty when missing, of another type, unterminated or long.
wstring16 ReadLogFolderValue() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLogKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return {};
    WCHAR buffer[kPathChars] = {};
    DWORD dwType = REG_NONE;
    DWORD cbData = sizeof(buffer);
    const LSTATUS status =
        RegQueryValueExW(hKey, kLogFolderValue, nullptr, &dwType, reinterpret_cast<BYTE*>(buffer), &cbData);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS || (dwType != REG_SZ && dwType != REG_EXPAND_SZ)) return {};
    const wstring16_view data(buffer, cbData / sizeof(WCHAR));
    const size_t length = data.find(u'\0');
    if (length == wstring16_view::npos || length < kMinFolderChars) return {};
    return wstring16(data.substr(0, length));
}

// Folder plus file name, if the result still fits the platform's path limit.
std::string JoinLogPath(std::string folder) {
    if (folder.empty()) return {};
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    folder += kLogFileName;
    return folder.size() < kPathChars ? folder : std::string();
}

void DetermineLogPath() {
    const wstring16 configured = ReadLogFolderValue();
    if (!configured.empty()) g_logPath = JoinLogPath(to_utf8(configured));
    if (g_logPath.empty()) g_logPath = JoinLogPath(TemporaryFolder());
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
