// The sending side of device and power notifications: the machine's events
// (see platform/machine/machine_events.h) become these calls. Each call sends WM_DEVICECHANGE or
// WM_POWERBROADCAST with SendMessageW (so it returns once every recipient has
// handled the message) to the windows that registered for it.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/machine_events.h"
#include "platform/types/wintypes.h"

namespace devnotify {

using platform::machine::InterfaceEvent;

// DBT_DEVICEQUERYREMOVE to the handle registrations of the device nodes.
// When a recipient answers BROADCAST_QUERY_DENY, the ones already asked get
// DBT_DEVICEQUERYREMOVEFAILED and the result is false.
bool SendQueryRemove(const std::vector<DWORD>& devinsts);
// DBT_DEVICEREMOVEPENDING to the handle registrations of the device nodes.
void SendRemovePending(const std::vector<DWORD>& devinsts);
// DBT_DEVICEREMOVECOMPLETE to the node's handle registrations (which then
// receive nothing more), then to the class registrations of each interface.
void SendRemoveComplete(DWORD devinst, const std::vector<InterfaceEvent>& interfaces);
// DBT_DEVICEARRIVAL to the class registrations, one interface after the other.
void SendArrival(const std::vector<InterfaceEvent>& interfaces);
// The world was replaced: handle registrations of its devices hear nothing more.
void EndAllDeviceRegistrations();
// WM_POWERBROADCAST to every top-level window.
void BroadcastPower(WPARAM event);

}  // namespace devnotify
