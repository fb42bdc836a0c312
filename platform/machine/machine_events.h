// How a machine reports what happens to its devices and its power state.
// The platform implements it (turning each report into the window messages
// applications registered for); the machine calls it without holding its own
// locks, and each call returns once every recipient has handled the report.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/audio_machine.h"
#include "platform/types/wintypes.h"

namespace platform::machine {

struct InterfaceEvent {
    GUID category{};
    std::u16string path;
};

class MachineEvents {
public:
    virtual ~MachineEvents() = default;

    // Interfaces that appeared, in order.
    virtual void Arrived(const std::vector<InterfaceEvent>& interfaces) = 0;
    // An orderly removal asks first; false when an application refused it
    // (the ones already asked have then been told the removal failed).
    virtual bool QueryRemove(const std::vector<DWORD>& devinsts) = 0;
    virtual void RemovePending(const std::vector<DWORD>& devinsts) = 0;
    // The node is gone: its handle registrations hear nothing more after this.
    virtual void RemoveComplete(DWORD devinst, const std::vector<InterfaceEvent>& interfaces) = 0;
    // The whole tree was replaced: no handle registration of the old tree
    // hears anything more.
    virtual void TreeReplaced() = 0;
    // A power event (PBT_...), to every top-level window.
    virtual void Power(WPARAM event) = 0;
    // A control of a node's audio changed value (whoever changed it: the
    // platform, a person at the machine, a test), on the changing thread.
    virtual void AudioControlChanged(DWORD devinst, AudioControl control) {
        (void)devinst;
        (void)control;
    }
};

}  // namespace platform::machine
