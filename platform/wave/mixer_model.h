// What the mixer of an audio device looks like: its lines and their controls,
// derived from the controls the machine says the device has. Platform-
// internal; the mixer functions describe and address these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/audio_machine.h"
#include "platform/wave/mixer.h"

namespace platform::wave {

struct MixerControlModel {
    DWORD id = 0;    // unique within the mixer
    DWORD type = 0;  // MIXERCONTROL_CONTROLTYPE_VOLUME or _MUTE
    machine::AudioControl control{};
    const char16_t* name = u"";
};

struct MixerLineModel {
    DWORD destination = 0;
    DWORD source = 0;  // for sources only
    bool is_source = false;
    DWORD line_id = 0;
    DWORD component_type = 0;
    DWORD target_type = MIXERLINE_TARGETTYPE_UNDEFINED;
    DWORD connections = 0;  // destinations: their sources
    const char16_t* name = u"";
    std::vector<MixerControlModel> controls;
};

struct MixerModel {
    UINT id = 0;  // the mixer ID
    DWORD devinst = 0;
    std::u16string product_name;  // at most 31 characters
    std::vector<MixerLineModel> lines;  // destinations, each followed by its sources
    DWORD destinations = 0;
    std::optional<UINT> wave_out;  // the wave device numbers of the node
    std::optional<UINT> wave_in;
};

// One mixer per present audio device, in device order.
std::vector<MixerModel> Mixers();
std::optional<MixerModel> MixerOfNode(DWORD devinst);
std::optional<MixerModel> MixerById(UINT id);

const MixerControlModel* FindControl(const MixerModel& mixer, DWORD control_id, const MixerLineModel** line = nullptr);

}  // namespace platform::wave
