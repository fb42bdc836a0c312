/*
 * Registers headless commands that forward to the simulated machine. "sim" passes its arguments
 * through as the command line, while each shortcut puts its own name in front, so "plug cam" runs
 * the simulator's "plug cam". An empty line is refused here with a hint and never reaches the
 * simulator.
 */
#include "checkup/sim_commands.h"

#include "platform/dialogs/headless_commands.h"
#include "sim/sim.h"

namespace {

bool RunSimulation(const std::string& line, std::string* output) {
    if (line.empty()) {
        *output = "sim needs a command (sim help lists them)";
        return false;
    }
    return sim::RunCommand(line, output);
}

void RegisterShortcut(const char* name, const char* help) {
    const std::string command = name;
    RegisterHeadlessCommand(command, help, [command](const std::string& args, std::string* output) {
        // The name is copied into the lambda, so it outlives the caller's string. With no
        // arguments the bare name runs, as in "devices".
        return RunSimulation(args.empty() ? command : command + " " + args, output);
    });
}

}  // namespace

void RegisterSimulationCommands() {
    RegisterHeadlessCommand("sim", "sim <command>        run a command of the simulated machine (sim help)",
                            [](const std::string& args, std::string* output) { return RunSimulation(args, output); });
    RegisterShortcut("plug", "plug <name>          connect a simulated device");
    RegisterShortcut("unplug", "unplug <name>        disconnect a simulated device");
    RegisterShortcut("sleep", "sleep                put the simulated machine to sleep");
    RegisterShortcut("resume", "resume               wake the simulated machine");
    RegisterShortcut("devices", "devices              list the simulated devices");
    // Both arguments follow the name unchanged; the simulator parses them.
    RegisterShortcut("in-use-by", "in-use-by <name> <app|none>  mark a simulated camera as held by a program, or free");
}
