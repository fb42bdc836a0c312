/*
 * Builds the mixer model afresh, on every query, from the machine's currently active audio
 * endpoints: one mixer per distinct device node, numbered in order of node. Build asks the machine
 * which controls the node has and lays out a speaker destination and a recording destination with
 * their source lines. It leaves out any source with no controls and any destination with neither
 * controls nor sources. Lookups by node or by ID rebuild the whole list each time, so IDs follow
 * the devices present now, and each returned model is an independent copy.
 */
#include "platform/wave/mixer_model.h"

#include <algorithm>

#include "platform/audio/endpoint_list.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/machine/machine_backend.h"
#include "platform/wave/wave_device_table.h"

namespace platform::wave {
namespace {

using machine::AudioControl;
using machine::AudioFlow;

// A control exists on a node when the machine reports it present there.
bool Has(machine::AudioMachine& audio, DWORD devinst, AudioControl control) {
    return audio.ReadControl(devinst, control).present;
}

// Control IDs are never 0: the first machine control gets ID 1.
MixerControlModel Control(DWORD type, AudioControl control, const char16_t* name) {
    // Control IDs follow the machine's controls, so one ID means one control
    // on every mixer.
    return {static_cast<DWORD>(control) + 1, type, control, name};
}

// Adds a source line when it has a control at all.
void AddSource(MixerLineModel& destination, std::vector<MixerLineModel>* sources, DWORD component_type,
               DWORD target_type, const char16_t* name, std::vector<MixerControlModel> controls) {
    if (controls.empty()) return;
    MixerLineModel line;
    line.destination = destination.destination;
    // The source index counts the sources already added to this destination, so the first is 0.
    line.source = static_cast<DWORD>(sources->size());
    line.is_source = true;
    // A source ID carries source+1 in the high word and the destination in the low word:
    // destination 1, source 0 gives 0x00010001. A destination's ID is its bare index, so a high
    // word of 0 marks a destination.
    line.line_id = ((line.source + 1) << 16) | destination.destination;
    line.component_type = component_type;
    line.target_type = target_type;
    line.name = name;
    line.controls = std::move(controls);
    sources->push_back(std::move(line));
    // connections counts only the sources actually added.
    ++destination.connections;
}

void AddDestination(MixerModel* mixer, MixerLineModel destination, std::vector<MixerLineModel> sources) {
    // A skipped destination does not advance destinations, so the next one reuses its index. On a
    // device with only a microphone, Recording Control is destination 0.
    if (sources.empty() && destination.controls.empty()) return;
    mixer->lines.push_back(std::move(destination));
    // Lines are stored as each destination followed by its own sources.
    for (MixerLineModel& source : sources) mixer->lines.push_back(std::move(source));
    ++mixer->destinations;
}

MixerModel Build(machine::AudioMachine& audio, UINT id, DWORD devinst, std::u16string name) {
    MixerModel mixer;
    mixer.id = id;
    mixer.devinst = devinst;
    mixer.product_name = name.substr(0, kProductNameChars);
    for (const WaveDevice& device : WaveDevices(AudioFlow::kRender))
        if (device.devinst == devinst) mixer.wave_out = device.number;
    for (const WaveDevice& device : WaveDevices(AudioFlow::kCapture))
        if (device.devinst == devinst) mixer.wave_in = device.number;
    auto has = [&](AudioControl control) { return Has(audio, devinst, control); };
    // Loudspeaker: master volume on the destination, the wave output's own
    // volume and mute on its source line.
    MixerLineModel speakers;
    speakers.destination = mixer.destinations;
    speakers.line_id = speakers.destination;
    speakers.component_type = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    speakers.target_type = MIXERLINE_TARGETTYPE_WAVEOUT;
    speakers.name = u"Speakers";
    if (has(AudioControl::kMasterVolume))
        speakers.controls.push_back(Control(MIXERCONTROL_CONTROLTYPE_VOLUME, AudioControl::kMasterVolume, u"Master Volume"));
    std::vector<MixerLineModel> outputs;
    std::vector<MixerControlModel> wave;
    if (has(AudioControl::kWaveVolume))
        wave.push_back(Control(MIXERCONTROL_CONTROLTYPE_VOLUME, AudioControl::kWaveVolume, u"Wave Volume"));
    if (has(AudioControl::kWaveMute))
        wave.push_back(Control(MIXERCONTROL_CONTROLTYPE_MUTE, AudioControl::kWaveMute, u"Wave Mute"));
    AddSource(speakers, &outputs, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_TARGETTYPE_WAVEOUT, u"Wave", wave);
    AddDestination(&mixer, std::move(speakers), std::move(outputs));
    // Microphone: the recording destination's sources.
    MixerLineModel recording;
    recording.destination = mixer.destinations;
    recording.line_id = recording.destination;
    recording.component_type = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    recording.target_type = MIXERLINE_TARGETTYPE_WAVEIN;
    recording.name = u"Recording Control";
    std::vector<MixerLineModel> inputs;
    // Line In is added before Microphone, so when it exists Microphone is source 1.
    if (has(AudioControl::kLineInVolume))
        AddSource(recording, &inputs, MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_TARGETTYPE_UNDEFINED, u"Line In",
                  {Control(MIXERCONTROL_CONTROLTYPE_VOLUME, AudioControl::kLineInVolume, u"Line In Volume")});
    std::vector<MixerControlModel> microphone;
    if (has(AudioControl::kMicrophoneVolume))
        microphone.push_back(Control(MIXERCONTROL_CONTROLTYPE_VOLUME, AudioControl::kMicrophoneVolume, u"Microphone Volume"));
    if (has(AudioControl::kMicrophoneMute))
        microphone.push_back(Control(MIXERCONTROL_CONTROLTYPE_MUTE, AudioControl::kMicrophoneMute, u"Microphone Mute"));
    AddSource(recording, &inputs, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERLINE_TARGETTYPE_WAVEIN,
              u"Microphone", microphone);
    AddDestination(&mixer, std::move(recording), std::move(inputs));
    return mixer;
}

}  // namespace

std::vector<MixerModel> Mixers() {
    std::vector<MixerModel> mixers;
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    if (!audio) return mixers;
    std::vector<std::pair<DWORD, std::u16string>> nodes;
    for (const audio::EndpointRecord& endpoint : audio::ListAudioEndpoints()) {
        // Render and capture endpoints on one node share a single mixer, named after the first one
        // listed.
        if (endpoint.state != DEVICE_STATE_ACTIVE) continue;
        if (std::none_of(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == endpoint.devinst; }))
            nodes.emplace_back(endpoint.devinst, endpoint.device_name);
    }
    // Sorting by node number fixes the mixer IDs for a given set of devices.
    std::sort(nodes.begin(), nodes.end());
    for (auto& [devinst, name] : nodes)
        mixers.push_back(Build(*audio, static_cast<UINT>(mixers.size()), devinst, std::move(name)));
    return mixers;
}

std::optional<MixerModel> MixerOfNode(DWORD devinst) {
    // Builds every mixer just to find one.
    for (MixerModel& mixer : Mixers())
        if (mixer.devinst == devinst) return std::move(mixer);
    return std::nullopt;
}

std::optional<MixerModel> MixerById(UINT id) {
    std::vector<MixerModel> mixers = Mixers();
    if (id >= mixers.size()) return std::nullopt;
    return std::move(mixers[id]);
}

// Returns the first control with that ID in line order. line may be null when the caller does not
// want the owning line.
const MixerControlModel* FindControl(const MixerModel& mixer, DWORD control_id, const MixerLineModel** line) {
    for (const MixerLineModel& candidate : mixer.lines) {
        for (const MixerControlModel& control : candidate.controls) {
            if (control.id != control_id) continue;
            if (line) *line = &candidate;
            return &control;
        }
    }
    return nullptr;
}

}  // namespace platform::wave
