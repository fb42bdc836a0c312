/*
 * Parses the text of the machine's "devices" listing into rows and notes. ParseSimDeviceList trims
 * each line first. Lines starting with '#' become notes, and every other line goes to ParseLine.
 * ParseLine takes the first word, minus any trailing ':' or ',', as the name and keeps the rest of
 * the line as details. It then scans every word for a plugged state and for who holds the device.
 * StateOfWord and Bare let a state word carry surrounding punctuation and any letter case.
 */
#include "sim/window/sim_device_list.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace sim::window {
namespace {

std::string Trim(std::string_view text) {
    // isspace is given an unsigned char, because a negative char value would be outside its
    // allowed range.
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The word without the punctuation a listing may wrap it in: "(plugged,".
std::string Bare(const std::string& word) {
    // The leading and trailing punctuation sets differ: only the tail allows ':', as in
    // "plugged:".
    const auto first = word.find_first_not_of("([{,;");
    const auto last = word.find_last_not_of(")]},;:");
    // A word made only of punctuation, such as "(,)", gives an empty string. "(Plugged," gives
    // "plugged".
    return first == std::string::npos || last < first ? std::string() : Lower(word.substr(first, last - first + 1));
}

std::optional<bool> StateOfWord(const std::string& word) {
    const std::string bare = Bare(word);
    if (bare == "plugged" || bare == "present") return true;
    if (bare == "unplugged" || bare == "absent") return false;
    for (const char* key : {"plugged=", "plugged:"}) {
        // rfind with position 0 is a prefix test. Values other than the six listed leave the state
        // unknown.
        if (bare.rfind(key, 0) == 0) {
            const std::string value = bare.substr(std::string(key).size());
            if (value == "yes" || value == "1" || value == "true") return true;
            if (value == "no" || value == "0" || value == "false") return false;
        }
    }
    return std::nullopt;
}

std::optional<SimDeviceRow> ParseLine(const std::string& line) {
    // Called on trimmed lines, so a heading like "Cameras:" or a placeholder like "(none)" is
    // skipped whole.
    if (line.empty() || line.front() == '(' || line.back() == ':') {
        return std::nullopt;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    SimDeviceRow row;
    // find_last_not_of on "::" returns npos, and npos + 1 wraps to 0. The name is then empty and
    // the line is dropped.
    row.name = first.substr(0, first.find_last_not_of(":,") + 1);
    if (row.name.empty()) {
        return std::nullopt;
    }
    // The details keep every word after the name, state words included, so the window shows the
    // line unchanged.
    row.details = Trim(std::string_view(line).substr(first.size()));
    for (std::string word; words >> word;) {
        if (const auto state = StateOfWord(word)) {
            // The last state word on the line wins.
            row.plugged = state;
        } else if (word == "free") {
            // "free" leaves held_by engaged but empty. This is how a free camera differs from a
            // device with no holder field at all.
            row.held_by = "";
        } else if (word.rfind("in-use-by=", 0) == 0) {
            // 10 is the length of "in-use-by=", so the holder's name follows it.
            row.held_by = word.substr(10);
        }
    }
    return row;
}

}  // namespace

SimDeviceListing ParseSimDeviceList(std::string_view listing) {
    SimDeviceListing parsed;
    std::istringstream lines{std::string(listing)};
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (!line.empty() && line.front() == '#') {
            // The '#' is dropped and the note is trimmed again, so "# asleep" is stored as
            // "asleep".
            parsed.notes.push_back(Trim(std::string_view(line).substr(1)));
        } else if (auto row = ParseLine(line)) {
            parsed.devices.push_back(std::move(*row));
        }
    }
    return parsed;
}

}  // namespace sim::window
