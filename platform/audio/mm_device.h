// The platform's endpoint objects: IMMDevice for one endpoint and the
// collections the enumerator hands out. Platform-internal.
#pragma once

#include <vector>

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"

namespace platform::audio {

// A new endpoint object with one reference, or null when out of memory.
IMMDevice* MakeEndpoint(const EndpointRecord& record);
HRESULT MakeEndpointCollection(std::vector<EndpointRecord> records, IMMDeviceCollection** ppDevices);

}  // namespace platform::audio
