/*
 * Forwards scenario loading and audio speed queries to the machine returned by machine().
 */
#include "sim/machine/machine.h"
#include "sim/sim.h"

namespace sim {

bool LoadScenario(const std::string& name_or_path, std::string* error) {
    std::string problem;
    bool loaded = machine().LoadScenario(name_or_path, &problem);
    // The error text is copied only on failure, and only when the caller gave a place for it.
    if (!loaded && error) *error = problem;
    return loaded;
}

double AudioSpeed() { return machine().audio().Speed(); }

}  // namespace sim
