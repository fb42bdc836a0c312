// The one seam between the platform and the machine it runs on. The
// platform's device services (device setup, notifications, device I/O) reach
// devices only through this interface; which machine stands behind it (the
// simulated one today, a real host later) is chosen when the program is
// linked, and tests may put another in its place.
#pragma once

#include <memory>
#include <string_view>

#include "platform/machine/audio_machine.h"
#include "platform/machine/device_channel.h"
#include "platform/machine/device_tree.h"
#include "platform/machine/machine_events.h"
#include "platform/machine/machine_system.h"

namespace platform::machine {

class MachineBackend {
public:
    virtual ~MachineBackend() = default;

    // Where the machine reports device and power events from now on (null:
    // nowhere, once another machine has taken its place).
    virtual void Attach(MachineEvents* events) = 0;

    // The device tree and what of it is present now. Any thread.
    virtual MachineView View() = 0;

    // Opens the device behind a present interface path. Returns ERROR_SUCCESS
    // with the channel and the interface's node, or the error
    // (ERROR_FILE_NOT_FOUND when no present interface has that path).
    virtual DWORD OpenDevice(std::u16string_view path, std::shared_ptr<DeviceChannel>* channel,
                             DWORD* devinst) = 0;

    // The machine's operating-system side; null for a machine without one.
    virtual MachineSystem* System() { return nullptr; }
    // The machine's sound: null for a machine without audio devices.
    virtual AudioMachine* Audio() { return nullptr; }
};

// The machine the platform runs on: the one put in place by UseMachine, else
// the linked-in default. The first call attaches the platform's events.
MachineBackend& CurrentMachine();

// Puts a machine in place of the default (null: back to the default). For
// tests and hosts; call before the first device call of the process.
void UseMachine(MachineBackend* machine);

// Defined by whichever machine the build links in.
MachineBackend& DefaultMachine();

// Defined by the platform's notification service: where machines report.
MachineEvents& PlatformMachineEvents();

// CurrentMachine().View(), with the registry's device keys brought in step
// with the tree first, as every device service needs them.
MachineView CurrentView();

}  // namespace platform::machine
