#include "platform/wave/wave_device_table.h"

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"

namespace platform::wave {

std::vector<WaveDevice> WaveDevices(machine::AudioFlow flow) {
    std::vector<WaveDevice> devices;
    for (const audio::EndpointRecord& endpoint : audio::ListAudioEndpoints()) {
        if (endpoint.flow != flow || endpoint.state != DEVICE_STATE_ACTIVE) continue;
        WaveDevice device;
        device.number = static_cast<UINT>(devices.size());
        device.flow = flow;
        device.devinst = endpoint.devinst;
        device.endpoint_id = endpoint.id;
        device.interface_path = endpoint.interface_path;
        device.product_name = endpoint.friendly_name.substr(0, kProductNameChars);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::optional<WaveDevice> FindWaveDevice(machine::AudioFlow flow, UINT number) {
    std::vector<WaveDevice> devices = WaveDevices(flow);
    if (number >= devices.size()) return std::nullopt;
    return std::move(devices[number]);
}

}  // namespace platform::wave
