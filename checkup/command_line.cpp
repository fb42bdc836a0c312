/*
 * Turns the argument list into options in one left-to-right pass, failing at the first bad
 * argument with a message for standard error. Rules that span several options are checked only
 * after every argument has been seen. --help is applied last, so it replaces whatever action the
 * switches chose. It does not lift the earlier failures: "--help --bogus" still fails.
 */
#include "checkup/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The component switches take '/' or '-' and any case, as the platform's
// own parser does.
std::optional<AppAction> ComponentSwitch(const std::string& arg) {
    // A bare "/" or "-", or a word without a prefix, is no switch and ends up as an unknown
    // option.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return std::nullopt;
    const std::string name = Lower(arg.substr(1));
    if (name == "regserver") return AppAction::Register;
    if (name == "unregserver") return AppAction::Unregister;
    if (name == "embedding" || name == "automation") return AppAction::Server;
    return std::nullopt;
}

CommandLineParse Fail(std::string error) {
    CommandLineParse parse;
    parse.ok = false;
    parse.error = std::move(error);
    return parse;
}

// Repeating the same mode ("--auto --auto") is accepted; a second, different mode is refused.
bool SetMode(CheckupOptions& options, RunMode mode) {
    if (options.mode != RunMode::Default && options.mode != mode) return false;
    options.mode = mode;
    return true;
}

}  // namespace

CommandLineParse ParseCheckupCommandLine(const std::vector<std::string>& args) {
    CommandLineParse parse;
    CheckupOptions& options = parse.options;
    bool bHelp = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            bHelp = true;
        } else if (arg == "--headless" || arg == "--auto") {
            if (!SetMode(options, arg == "--auto" ? RunMode::Auto : RunMode::Headless))
                return Fail("--auto and --headless cannot be combined");
        } else if (arg == "--keep-recording") {
            options.bKeepRecording = true;
        } else if (arg == "--scenario") {
            // The value is consumed with ++i whatever it looks like, so "--scenario --auto" names
            // a scenario "--auto" and sets no mode.
            if (i + 1 >= args.size() || args[i + 1].empty()) return Fail("--scenario needs a scenario name or file");
            options.scenario = args[++i];
        } else if (arg.rfind("--scenario=", 0) == 0) {
            // 11 is the length of "--scenario=". A later --scenario of either form overwrites an
            // earlier one.
            options.scenario = arg.substr(11);
            if (options.scenario.empty()) return Fail("--scenario needs a scenario name or file");
        } else if (auto action = ComponentSwitch(arg)) {
            // A switch repeated is accepted. So are /Embedding and /Automation together, since
            // both map to Server.
            if (options.action != AppAction::ShowDialog && options.action != *action)
                return Fail("only one of the registration and server switches can be given");
            options.action = *action;
        } else {
            return Fail("unknown option '" + arg + "'");
        }
    }
    if (options.action != AppAction::ShowDialog && options.mode != RunMode::Default)
        return Fail("the registration and server switches cannot be combined with --auto or --headless");
    // Help exempts this rule, so "--keep-recording --help" still shows the usage.
    if (options.bKeepRecording && options.mode != RunMode::Auto && !bHelp)
        return Fail("--keep-recording needs --auto");
    if (bHelp) options.action = AppAction::Help;
    return parse;
}

CommandLineParse ParseCheckupCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    // Index 0, the program name, is skipped.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCheckupCommandLine(args);
}
