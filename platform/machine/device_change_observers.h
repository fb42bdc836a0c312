// Platform services that follow the machine's devices by themselves (the
// audio endpoint services tell their clients when endpoints come and go)
// are told after every device report the platform delivered. Observers run
// on the reporting thread, without the platform's locks held.
#pragma once

#include <functional>

namespace platform::machine {

// Returns a cookie for RemoveDeviceChangeObserver. Any thread.
int AddDeviceChangeObserver(std::function<void()> observer);
void RemoveDeviceChangeObserver(int cookie);
// Called by the notification service after each arrival, removal or tree
// replacement it delivered.
void NotifyDeviceChangeObservers();

}  // namespace platform::machine
