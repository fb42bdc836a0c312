// The registry of added headless commands and the command list.
#include "platform/dialogs/headless_commands.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

struct AddedCommand {
    std::string help;
    HeadlessCommandHandler handler;
};

// One mutex guards the map. Keys are lower-cased names, so lookups ignore ASCII case and
// registering a name again replaces its command.
struct Registry {
    std::mutex mutex;
    std::map<std::string, AddedCommand> commands;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr const char* kBuiltInHelp =
    "Commands, one a line (blank lines and lines starting with # are skipped):\n"
    "  show                 print the active dialog: its caption, then per control its ID,\n"
    "                       kind, text, enabled or disabled, hidden, trackbar position\n"
    "  press <id|text>      click a button by ID or by text (case and & ignored)\n"
    "  slide <id> <pos>     move a trackbar to a position\n"
    "  sysmenu <id|text>    choose an item of the active dialog's system menu\n"
    "  close                close the active dialog as its close box would\n"
    "  wait <ms>            keep serving messages (timers, device events) for that long\n"
    "  help                 print this list\n";

constexpr const char* kBehaviourHelp =
    "Every message box is printed and answered OK at once. At the end of the input every\n"
    "open dialog is closed, the top-most first, and the main dialog is ended with OK.\n";

// Help that starts with the name as a whole word counts as a full usage line and prints as is.
// Otherwise the name is padded to column 23, where the built-in texts start: "dump" gives "  dump"
// plus 17 spaces. A longer name still gets one space.
std::string HelpLine(const std::string& name, const std::string& help) {
    const bool starts_with_name = help.compare(0, name.size(), name) == 0 &&
                                  (help.size() == name.size() || help[name.size()] == ' ');
    if (starts_with_name) {
        return "  " + help + "\n";
    }
    std::string line = "  " + name;
    line.resize(std::max<size_t>(line.size() + 1, 23), ' ');
    return line + help + "\n";
}

}  // namespace

void RegisterHeadlessCommand(std::string name, std::string help, HeadlessCommandHandler handler) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The name is lower-cased before HelpLine compares it with the help, so help that starts with
    // a capitalised name is not taken as a usage line.
    registry.commands[Lower(std::move(name))] = AddedCommand{std::move(help), std::move(handler)};
}

HeadlessCommandHandler FindHeadlessCommand(const std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.commands.find(Lower(name));
    // The handler is copied out so it runs without the lock held; an unknown name gives an empty
    // function.
    return it == registry.commands.end() ? HeadlessCommandHandler() : it->second.handler;
}

std::string HeadlessCommandHelp() {
    std::string text = kBuiltInHelp;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Added commands follow the built-ins in map order, sorted by lower-cased name.
    for (const auto& [name, command] : registry.commands) {
        text += HelpLine(name, command.help);
    }
    return text + kBehaviourHelp;
}
