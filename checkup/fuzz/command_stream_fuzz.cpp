// Runs arbitrary text as a headless command script against the default
// simulated world: the lines are split and bounded the way standard input is
// read, and each runs as a headless command (the program's own and the
// simulated machine's), which answers or refuses it and never breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "checkup/sim_commands.h"
#include "platform/dialogs/headless_front_end.h"
#include "platform/dialogs/headless_input.h"
#include "sim/sim.h"

namespace {

HeadlessFrontEnd& FrontEnd() {
    static std::istringstream noScript;
    static std::ostream discard(nullptr);
    static HeadlessFrontEnd* pFrontEnd = [] {
        RegisterSimulationCommands();
        return new HeadlessFrontEnd(noScript, discard);  // lives for the whole run
    }();
    return *pFrontEnd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HeadlessFrontEnd& frontEnd = FrontEnd();
    std::string error;
    if (!sim::LoadScenario("default", &error)) std::abort();
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    HeadlessInput input(script, [] {});
    while (!input.Exhausted()) {
        if (const auto line = input.Next()) {
            if (!line->too_long) frontEnd.Execute(line->text);
        } else {
            std::this_thread::yield();
        }
    }
    return 0;
}
