/*
 * Turns one "key=value" word of a machine line into a change of MachineSettings.
 * ApplyMachineSetting splits the word at its first '=', finds the key in a fixed table of handlers
 * and passes the value on. Each handler checks the value and then either writes its fields or
 * returns a message made by BadValue. A failing os-version, folder or yes/no handler returns
 * before writing, so those fields keep their old values. Folder builds the handler for both folder
 * keys from a pointer to the field it fills.
 */
#include "sim/machine/machine_settings.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace sim {
namespace {

using Handler = std::function<std::string(const std::string& value, MachineSettings*)>;

std::string BadValue(const std::string& value, const std::string& key, const std::string& expected) {
    return "bad value \"" + value + "\" for \"" + key + "\" (expected " + expected + ")";
}

// Accepts only a whole run of decimal digits that fits a DWORD, so a sign, a blank, trailing text
// or an overflow gives nothing: "7" gives 7, while "7a" and "" give nothing.
std::optional<DWORD> Number(std::string_view text) {
    DWORD number = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// A folder of the machine's file system: a drive letter, ":\" and names
// without control characters or the characters a file name cannot hold.
bool IsFolderPath(const std::string& path) {
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\')
        return false;
    // The whole path is measured against MAX_PATH, and a trailing backslash is refused, so "C:\"
    // alone is not a folder.
    if (path.size() >= MAX_PATH || path.back() == '\\') return false;
    // The scan starts after the drive's colon so that ':' is refused everywhere else: "C:\A:B"
    // fails on its second colon.
    for (size_t i = 2; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || std::string_view("<>:\"/|?*").find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    return true;
}

bool IsFileName(const std::string& name) {
    // Names are 1 to 64 characters of letters, digits, '.', '-' and '_': "Tarnix.dll" passes,
    // while "a b.dll" fails on its blank.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

Handler Folder(const std::string& key, std::optional<std::string> MachineSettings::*field) {
    return [key, field](const std::string& value, MachineSettings* settings) -> std::string {
        // "none" empties the optional, which stands for a machine without that folder.
        if (value == "none") {
            settings->*field = std::nullopt;
            return {};
        }
        if (!IsFolderPath(value)) return BadValue(value, key, "a folder such as C:\\Folder, or none");
        settings->*field = value;
        return {};
    };
}

const std::map<std::string, Handler>& Handlers() {
    static const std::map<std::string, Handler> handlers = {
        {"os-version",
         [](const std::string& value, MachineSettings* settings) -> std::string {
             const size_t dot = value.find('.');
             if (dot == std::string::npos) return BadValue(value, "os-version", "major.minor");
             // A part that is not a whole number becomes 100, which the range check refuses along
             // with real numbers over 99. "6.1" gives 6 and 1, while "6.1.0" is refused because
             // its minor part "1.0" has trailing text.
             const DWORD major = Number(std::string_view(value).substr(0, dot)).value_or(100);
             const DWORD minor = Number(std::string_view(value).substr(dot + 1)).value_or(100);
             if (major > 99 || minor > 99) return BadValue(value, "os-version", "major.minor");
             // Only major and minor are set here; os_build keeps whatever it held.
             settings->os_major = major;
             settings->os_minor = minor;
             return {};
         }},
        {"system-folder", Folder("system-folder", &MachineSettings::system_folder)},
        {"common-files", Folder("common-files", &MachineSettings::common_files)},
        {"effect-libraries",
         [](const std::string& value, MachineSettings* settings) -> std::string {
             // The list is emptied first, so a value replaces the default names instead of adding
             // to them, and "none" leaves it empty.
             settings->effect_libraries.clear();
             if (value == "none") return {};
             std::stringstream parts(value);
             // "a.dll,b.dll" gives two names, while an empty name as in "a.dll,,b.dll" fails
             // IsFileName, and the names before it stay stored when the refusal returns.
             for (std::string part; std::getline(parts, part, ',');) {
                 if (!IsFileName(part)) return BadValue(value, "effect-libraries", "file names separated by commas, or none");
                 settings->effect_libraries.push_back(part);
             }
             return {};
         }},
        {"page-program",
         [](const std::string& value, MachineSettings* settings) -> std::string {
             if (value != "yes" && value != "no") return BadValue(value, "page-program", "yes or no");
             settings->page_program = value == "yes";
             return {};
         }},
        {"endpoint-services",
         [](const std::string& value, MachineSettings* settings) -> std::string {
             if (value != "yes" && value != "no") return BadValue(value, "endpoint-services", "yes or no");
             settings->endpoint_services = value == "yes";
             return {};
         }},
    };
    return handlers;
}

}  // namespace

std::string ApplyMachineSetting(const std::string& word, MachineSettings* settings) {
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    auto handler = Handlers().find(key);
    // The key is looked up before the '=' is checked, so an unknown word reports an unknown
    // setting, while "page-program" without '=' reports a missing value. Without '=' the key is
    // the whole word.
    if (handler == Handlers().end()) return "unknown machine setting \"" + key + "\"";
    if (equals == std::string::npos) return "setting \"" + key + "\" needs a value";
    return handler->second(word.substr(equals + 1), settings);
}

}  // namespace sim
