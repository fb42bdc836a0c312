// The platform's side of the machine seam: a machine's device and power
// reports become the notifications applications registered for.
#include "platform/devnotify/device_broadcast.h"
#include "platform/machine/audio_control_observers.h"
#include "platform/machine/device_change_observers.h"
#include "platform/machine/machine_backend.h"

namespace platform::machine {
namespace {

class NotificationSender final : public MachineEvents {
public:
    void Arrived(const std::vector<InterfaceEvent>& interfaces) override {
        devnotify::SendArrival(interfaces);
        NotifyDeviceChangeObservers();
    }
    bool QueryRemove(const std::vector<DWORD>& devinsts) override { return devnotify::SendQueryRemove(devinsts); }
    void RemovePending(const std::vector<DWORD>& devinsts) override { devnotify::SendRemovePending(devinsts); }
    void RemoveComplete(DWORD devinst, const std::vector<InterfaceEvent>& interfaces) override {
        devnotify::SendRemoveComplete(devinst, interfaces);
        NotifyDeviceChangeObservers();
    }
    // The registry's device keys follow the new tree at once, for readers
    // that go to the registry without asking the setup service first.
    void TreeReplaced() override {
        devnotify::EndAllDeviceRegistrations();
        CurrentView();
        NotifyDeviceChangeObservers();
    }
    void Power(WPARAM event) override { devnotify::BroadcastPower(event); }
    void AudioControlChanged(DWORD devinst, AudioControl control) override {
        NotifyAudioControlObservers(devinst, control);
    }
};

}  // namespace

MachineEvents& PlatformMachineEvents() {
    static NotificationSender sender;
    return sender;
}

}  // namespace platform::machine
