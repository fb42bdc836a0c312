// The wave devices of each direction, numbered from 0: one per active audio
// endpoint, in the endpoint services' order, so that the numbering follows
// the devices as they come and go. The wave functions (queries today, open,
// record, play and the mixer later) look their devices up here.
// Platform-internal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/audio_machine.h"
#include "platform/wave/mmsystem.h"

namespace platform::wave {

struct WaveDevice {
    UINT number = 0;                    // the device ID of its direction
    machine::AudioFlow flow = machine::AudioFlow::kRender;
    DWORD devinst = 0;                  // the machine's device node
    std::u16string endpoint_id;         // the function instance ID
    std::u16string interface_path;      // the device's audio interface
    std::u16string product_name;        // the capabilities' name, at most 31 characters
};

std::vector<WaveDevice> WaveDevices(machine::AudioFlow flow);
std::optional<WaveDevice> FindWaveDevice(machine::AudioFlow flow, UINT number);

// The capabilities record's name field holds 32 characters with the terminator.
constexpr size_t kProductNameChars = 31;

// The device a device ID, WAVE_MAPPER (the first device) or an open handle of
// the direction names; nothing for anything else.
std::optional<WaveDevice> ResolveWaveDevice(machine::AudioFlow flow, UINT_PTR id);
void FillCaps(const WaveDevice& device, WAVEINCAPSW* caps);
void FillCaps(const WaveDevice& device, WAVEOUTCAPSW* caps);
// MMSYSERR_NOERROR when the node's device takes the format, else WAVERR_BADFORMAT.
MMRESULT QueryFormat(machine::AudioFlow flow, DWORD devinst, const WAVEFORMATEX& format);

}  // namespace platform::wave
