// Tells the registered IMMNotificationClients when endpoints appear,
// disappear, change state or stop being the default: after every device
// report, it compares the endpoints with those it saw last. Platform-internal.
#pragma once

#include <vector>

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"

namespace platform::audio {

HRESULT RegisterEndpointClient(IMMNotificationClient* client);
HRESULT UnregisterEndpointClient(IMMNotificationClient* client);

// The default endpoint of a flow among records: the first active one not on
// USB, else the first active one; null when none is active.
const EndpointRecord* DefaultEndpoint(const std::vector<EndpointRecord>& records, EDataFlow flow);

}  // namespace platform::audio
