/*
 * Builds each direction's wave devices from the audio endpoint list: the active endpoints of that
 * flow, numbered by position, so unplugging one renumbers those after it. The list is rebuilt on
 * every lookup, not kept. ResolveWaveDevice turns a device ID, WAVE_MAPPER or an open handle into
 * a device record. FillCaps and QueryFormat answer capability and format questions from that
 * record and the machine's mix format.
 */
#include "platform/wave/wave_device_table.h"

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/machine/machine_backend.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_format_check.h"
#include "platform/wave/wave_in_device.h"
#include "platform/wave/wave_out_device.h"

namespace platform::wave {

std::vector<WaveDevice> WaveDevices(machine::AudioFlow flow) {
    std::vector<WaveDevice> devices;
    for (const audio::EndpointRecord& endpoint : audio::ListAudioEndpoints()) {
        if (endpoint.flow != flow || endpoint.state != DEVICE_STATE_ACTIVE) continue;
        WaveDevice device;
        // The count so far. With active render endpoints A and D and an inactive one between them,
        // A is 0 and D is 1.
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

// Any number at or past the count gives nothing.
std::optional<WaveDevice> FindWaveDevice(machine::AudioFlow flow, UINT number) {
    std::vector<WaveDevice> devices = WaveDevices(flow);
    if (number >= devices.size()) return std::nullopt;
    return std::move(devices[number]);
}

}  // namespace platform::wave

namespace platform::wave {
namespace {

// The node of an open handle of the direction, 0 when it is none.
DWORD OpenNode(machine::AudioFlow flow, UINT_PTR id) {
    auto handle = reinterpret_cast<HANDLE>(id);
    if (flow == machine::AudioFlow::kCapture) {
        auto device = FindOpenHandle<WaveInDevice>(handle);
        return device ? device->devinst() : 0;
    }
    auto device = FindOpenHandle<WaveOutDevice>(handle);
    return device ? device->devinst() : 0;
}

// Zeroing the record first also terminates the name, because copy writes at most 31 characters and
// leaves the 32nd at 0.
template <typename Caps>
void FillCommon(const WaveDevice& device, Caps* caps) {
    *caps = Caps{};
    caps->wMid = 1;  // the stand-in's own maker and product numbers
    caps->wPid = device.flow == machine::AudioFlow::kCapture ? 101 : 102;
    caps->vDriverVersion = 0x0100;
    device.product_name.copy(caps->szPname, kProductNameChars);
    caps->dwFormats = WAVE_FORMAT_4M16 | WAVE_FORMAT_48M16 | WAVE_FORMAT_48S16;
    caps->wChannels = 2;
}

}  // namespace

std::optional<WaveDevice> ResolveWaveDevice(machine::AudioFlow flow, UINT_PTR id) {
    // WAVE_MAPPER is the all-ones UINT. The all-ones UINT_PTR is taken the same way, and both name
    // the first device.
    if (id == WAVE_MAPPER || id == static_cast<UINT_PTR>(-1)) return FindWaveDevice(flow, 0);
    if (!IsHandleValue(id)) return FindWaveDevice(flow, static_cast<UINT>(id));
    const DWORD devinst = OpenNode(flow, id);
    if (devinst == 0) return std::nullopt;
    // An open handle is matched by device node against the current list, so a handle whose device
    // has gone resolves to nothing.
    for (WaveDevice& device : WaveDevices(flow))
        if (device.devinst == devinst) return std::move(device);
    return std::nullopt;
}

void FillCaps(const WaveDevice& device, WAVEINCAPSW* caps) { FillCommon(device, caps); }

void FillCaps(const WaveDevice& device, WAVEOUTCAPSW* caps) {
    FillCommon(device, caps);
    caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
}

MMRESULT QueryFormat(machine::AudioFlow flow, DWORD devinst, const WAVEFORMATEX& format) {
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    if (!audio) return MMSYSERR_NODRIVER;
    return IsPlayableFormat(format, audio->MixFormat(devinst, flow).sample_rate) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

}  // namespace platform::wave
