/*
 * Parses scenario text line by line into a Scenario. ParseScenario numbers each line, refuses one
 * that is too long and splits the rest into words with SplitWords. ParseLine then sends "machine"
 * lines to ApplyMachineSetting and "device" lines, word by word, through ApplyWord to
 * ApplySetting. Explicit device names go into one set as lines are read; after the last line,
 * NameDevices gives every other device a numbered default name that avoids that set. The first
 * problem stops everything, with the file and line in front of it.
 */
#include "sim/machine/scenario_parser.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "platform/types/printable.h"
#include "sim/machine/device_models.h"
#include "sim/machine/machine_settings.h"
#include "sim/machine/regular_file.h"
#include "sim/machine/scenario_settings.h"

namespace sim {
namespace {

// Splits a line into words at blanks; double quotes keep blanks inside a
// word and are dropped; '#' outside quotes starts a comment.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* problem) {
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            // An opening quote starts a word even with nothing inside, so "" yields an empty word.
            // Text on both sides of the quotes joins the same word, so a"b c"d gives "ab cd".
            quoted = in_word = true;
        } else if (c == '#') {
            // '#' ends the line even in the middle of a word; the part before it is still pushed
            // after the loop.
            break;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            // isspace counts '\r' too, so a CRLF line splits like an LF one. Runs of blanks add no
            // empty words, since only a started word is pushed.
            if (in_word) words->push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quoted) {
        *problem = "unterminated quote";
        return false;
    }
    if (in_word) words->push_back(word);
    return true;
}

// "video.noenum=1" -> function "video", key "noenum", value "1".
std::string ApplyWord(const DeviceModel& model, const std::string& word, ScenarioDevice* device) {
    std::optional<std::string> value;
    std::string key = word;
    // Only the first '=' splits, so "friendly=a=b" gives the value "a=b". A word without '=' has
    // no value at all, which is not the same as the empty value of "name=".
    if (auto equals = word.find('='); equals != std::string::npos) {
        key = word.substr(0, equals);
        value = word.substr(equals + 1);
    }
    std::string function;
    // Only the first dot of the key splits, so "video.noenum=1" gives function "video" and key
    // "noenum".
    if (auto dot = key.find('.'); dot != std::string::npos) {
        function = key.substr(0, dot);
        key = key.substr(dot + 1);
    }
    return ApplySetting(model, function, key, value, device);
}

// "machine key=value ...": settings of the machine itself; a later line's
// setting wins over an earlier one.
std::string ParseMachineLine(const std::vector<std::string>& words, MachineSettings* settings) {
    std::set<std::string> seen;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string key = words[i].substr(0, words[i].find('='));
        // The key is taken just as ApplyMachineSetting takes it, so "os-version=6.1
        // os-version=6.2" is refused here before the second is applied. The same key on two
        // separate lines is allowed.
        if (!seen.insert(key).second) return "setting \"" + key + "\" is given twice";
        if (std::string problem = ApplyMachineSetting(words[i], settings); !problem.empty()) return problem;
    }
    return {};
}

std::string ParseLine(const std::vector<std::string>& words, ScenarioDevice* device, MachineSettings* settings) {
    // words is never empty here, because ParseScenario calls only when splitting gave at least one
    // word.
    if (words[0] == "machine") return ParseMachineLine(words, settings);
    if (words[0] != "device") return "unknown statement \"" + words[0] + "\" (expected \"device\" or \"machine\")";
    if (words.size() < 2) return "\"device\" needs a model name";
    const DeviceModel* model = FindDeviceModel(words[1]);
    if (!model) return "unknown device model \"" + words[1] + "\"";
    device->model = words[1];
    // Keys keep their function prefix, so "video.noenum=1 audio.noenum=0" is allowed, while
    // "vid=1234 vid=5678" is refused.
    std::set<std::string> seen;
    for (size_t i = 2; i < words.size(); ++i) {
        std::string key = words[i].substr(0, words[i].find('='));
        if (!seen.insert(key).second) return "setting \"" + key + "\" is given twice";
        if (std::string problem = ApplyWord(*model, words[i], device); !problem.empty()) return problem;
    }
    return {};
}

std::string NumberedName(const std::string& base, int n) { return n == 1 ? base : base + std::to_string(n); }

// Devices without name= get their model's base name, numbered from the
// second one on ("camera", "camera2"), skipping names given explicitly.
// Names only ever become taken, so each base's search resumes where its
// last one stopped: a world of many alike devices is named in linear time.
void NameDevices(std::vector<ScenarioDevice>* devices, std::set<std::string>* taken) {
    std::map<std::string, int> next_number;  // by base name; 1 stands for the bare base
    for (ScenarioDevice& device : *devices) {
        if (!device.name.empty()) continue;
        // The lookup cannot fail here, because ParseLine stored only devices whose model it had
        // found.
        const std::string& base = FindDeviceModel(device.model)->base_name;
        int& n = next_number.try_emplace(base, 1).first->second;
        // With "camera2" named explicitly, three unnamed cameras get "camera" (n becomes 2), then
        // "camera3" after skipping the taken "camera2", then "camera4".
        std::string name = NumberedName(base, n);
        while (taken->count(name)) name = NumberedName(base, ++n);
        device.name = name;
        taken->insert(name);
        ++n;
    }
}

}  // namespace

bool ParseScenario(std::string_view text, const std::string& file, Scenario* scenario, std::string* error) {
    // Everything is built in this local Scenario and moved out only after the last line, so a
    // failure leaves *scenario as it was.
    Scenario parsed{file, {}, {}};
    std::set<std::string> taken;
    std::istringstream lines{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment-only lines are counted too, so the numbers match the file's own lines.
        ++number;
        std::vector<std::string> words;
        std::string problem;
        ScenarioDevice device;
        device.line = number;
        if (line.size() > kMaxScenarioLineChars)
            problem = "line longer than " + std::to_string(kMaxScenarioLineChars) + " characters";
        else if (SplitWords(line, &words, &problem) && !words.empty())
            problem = ParseLine(words, &device, &parsed.machine);
        // An explicit name is checked against every name given before it as soon as its line is
        // parsed. Machine lines leave device.name empty and skip this check.
        if (problem.empty() && !device.name.empty() && !taken.insert(device.name).second)
            problem = "device name \"" + device.name + "\" is already used";
        // The whole message, file name included, passes through EscapeUnprintable.
        if (!problem.empty()) {
            *error = EscapeUnprintable(file + ":" + std::to_string(number) + ": " + problem);
            return false;
        }
        // Only device lines are stored. Machine lines have already written into parsed.machine,
        // and empty lines produce nothing.
        if (!words.empty() && words[0] == "device") parsed.devices.push_back(std::move(device));
    }
    NameDevices(&parsed.devices, &taken);
    *scenario = std::move(parsed);
    return true;
}

bool ReadScenarioFile(const std::string& path, Scenario* scenario, std::string* error) {
    std::string text;
    std::string problem;
    // A read failure gives "<path>: <problem>" without a line number.
    if (!ReadRegularFile(path, kMaxScenarioBytes, &text, &problem)) {
        *error = EscapeUnprintable(path + ": " + problem);
        return false;
    }
    return ParseScenario(text, path, scenario, error);
}

}  // namespace sim
