/*
 * Works out which machine backend the platform talks to and keeps the platform's event sink
 * attached to that machine alone. Each call to CurrentMachine checks the choice again, so a later
 * UseMachine takes effect at the next call, which first detaches the old machine.
 */
#include <mutex>

#include "platform/machine/device_keys.h"
#include "platform/machine/machine_backend.h"

namespace platform::machine {
namespace {

std::mutex g_mutex;
MachineBackend* g_chosen = nullptr;    // put in place by UseMachine
MachineBackend* g_attached = nullptr;  // the machine that has the platform's events

}  // namespace

MachineBackend& CurrentMachine() {
    std::lock_guard lock(g_mutex);
    MachineBackend* machine = g_chosen ? g_chosen : &DefaultMachine();
    if (g_attached != machine) {
        if (g_attached) g_attached->Attach(nullptr);
        machine->Attach(&PlatformMachineEvents());
        g_attached = machine;
    }
    return *machine;
}

void UseMachine(MachineBackend* machine) {
    std::lock_guard lock(g_mutex);
    g_chosen = machine;
}

MachineView CurrentView() {
    MachineView view = CurrentMachine().View();
    // The keys are brought in step with the tree of this view, so callers see registry keys that
    // match the tree they get back.
    SyncDeviceKeys(view.tree);
    return view;
}

}  // namespace platform::machine
