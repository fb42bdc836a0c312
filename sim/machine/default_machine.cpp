// This build's machine: the platform's device services reach the simulated one.
#include "platform/machine/machine_backend.h"
#include "sim/machine/machine.h"

namespace platform::machine {

MachineBackend& DefaultMachine() { return sim::machine(); }

}  // namespace platform::machine
