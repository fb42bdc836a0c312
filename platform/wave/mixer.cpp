// The mixer functions: mixers by ID, handle or wave device; lines and
// controls described from the mixer model; values read and written on the
// machine; changes posted to the windows of open mixer handles.
#include "platform/wave/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/machine/audio_control_observers.h"
#include "platform/machine/machine_backend.h"
#include "platform/wave/mixer_model.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_device_table.h"
#include "platform/wave/wave_notifier.h"

namespace platform::wave {
namespace {

using machine::AudioControl;
using machine::AudioFlow;

// The state of one open mixer handle: the device node it was opened on and how to reach its
// window. Both are fixed at open.
class OpenMixer final : public OpenDevice {
public:
    OpenMixer(DWORD devinst, WaveNotifier notifier) : devinst(devinst), notifier(notifier) {}
    const DWORD devinst;
    const WaveNotifier notifier;
};

// Open mixers whose windows hear of changes.
struct Listeners {
    // Guards open and cookie. PostChange copies its targets under the lock and notifies after
    // releasing it.
    std::mutex mutex;
    // Entries hold weak references. A handle whose OpenMixer is gone is skipped when posting and
    // pruned on the next Listen.
    std::vector<std::pair<HANDLE, std::weak_ptr<OpenMixer>>> open;
    // 0 until the machine observer is registered. Listen registers PostChange once, on the first
    // windowed open, and never removes it.
    int cookie = 0;
};

Listeners& TheListeners() {
    static Listeners* listeners = new Listeners;  // used by observers until the process ends
    return *listeners;
}

// The machine observer for control changes. It gathers the live mixers on devinst, so every mixer
// handle of that device is told.
void PostChange(DWORD devinst, AudioControl control) {
    std::vector<std::pair<HANDLE, std::shared_ptr<OpenMixer>>> targets;
    {
        Listeners& listeners = TheListeners();
        std::lock_guard lock(listeners.mutex);
        for (const auto& [handle, weak] : listeners.open)
            if (auto mixer = weak.lock(); mixer && mixer->devinst == devinst) targets.emplace_back(handle, mixer);
    }
    // Same mapping as Control in the model: the control's value plus one. A posted ID therefore
    // equals the dwControlID reported for that control.
    const DWORD control_id = static_cast<DWORD>(control) + 1;
    for (const auto& [handle, mixer] : targets) mixer->notifier.Notify(handle, MM_MIXM_CONTROL_CHANGE, control_id);
}

void Listen(HANDLE handle, const std::shared_ptr<OpenMixer>& mixer) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    if (listeners.cookie == 0) listeners.cookie = machine::AddAudioControlObserver(PostChange);
    // Pruning expired entries on each add keeps closed handles from piling up.
    std::erase_if(listeners.open, [](const auto& entry) { return entry.second.expired(); });
    listeners.open.emplace_back(handle, mixer);
}

// The node a mixer object names: a mixer ID or handle, a wave device ID or
// handle, as the object type in flags says. 0 when it names none.
DWORD NodeOf(UINT_PTR object, DWORD flags) {
    // Only the top nibble picks the object type; query bits in the low nibble are ignored here.
    const DWORD type = flags & MIXER_OBJECTF_TYPEMASK;
    auto wave_node = [&](AudioFlow flow) -> DWORD {
        const std::optional<WaveDevice> device = ResolveWaveDevice(flow, object);
        return device ? device->devinst : 0;
    };
    switch (type) {
        case MIXER_OBJECTF_MIXER: {
            const std::optional<MixerModel> mixer = MixerById(static_cast<UINT>(object));
            // object is pointer-sized. Values above 32 bits are refused rather than letting the
            // cast wrap them to a valid ID.
            return object <= 0xFFFFFFFFu && mixer ? mixer->devinst : 0;
        }
        case MIXER_OBJECTF_HMIXER: {
            auto mixer = FindOpenHandle<OpenMixer>(reinterpret_cast<HANDLE>(object));
            return mixer ? mixer->devinst : 0;
        }
        case MIXER_OBJECTF_WAVEOUT:
        // The ID and handle forms both go to ResolveWaveDevice as given. The mixer is the one on
        // the wave device's node.
        case MIXER_OBJECTF_HWAVEOUT: return wave_node(AudioFlow::kRender);
        case MIXER_OBJECTF_WAVEIN:
        case MIXER_OBJECTF_HWAVEIN: return wave_node(AudioFlow::kCapture);
        default: return 0;
    }
}

MMRESULT ModelOf(HMIXEROBJ object, DWORD flags, MixerModel* model) {
    const DWORD devinst = NodeOf(reinterpret_cast<UINT_PTR>(object), flags);
    // With the handle bit set a failure reads as a bad handle; otherwise it reads as a bad device
    // ID.
    if (devinst == 0) return (flags & MIXER_OBJECTF_HANDLE) ? MMSYSERR_INVALHANDLE : MMSYSERR_BADDEVICEID;
    std::optional<MixerModel> found = MixerOfNode(devinst);
    // A node reached through an old handle can outlast its endpoint, because the model is rebuilt
    // from the active endpoints on each call.
    if (!found) return MMSYSERR_NODRIVER;  // the device has gone
    *model = std::move(*found);
    return MMSYSERR_NOERROR;
}

// Copies at most capacity-1 units and always terminates, so capacity must be at least 1. Callers
// pass the array sizes 16, 32 and 64.
void CopyName(const char16_t* name, WCHAR* out, size_t capacity) {
    const size_t length = std::min(std::char_traits<char16_t>::length(name), capacity - 1);
    std::copy_n(name, length, out);
    out[length] = u'\0';
}

void DescribeLine(const MixerModel& mixer, const MixerLineModel& line, MIXERLINEW* out) {
    // cbStruct and dwUser belong to the caller and survive the memset; every other field is
    // rewritten.
    const DWORD size = out->cbStruct;
    const DWORD_PTR user = out->dwUser;
    std::memset(out, 0, sizeof *out);
    out->cbStruct = size;
    out->dwUser = user;
    out->dwDestination = line.destination;
    out->dwSource = line.source;
    out->dwLineID = line.line_id;
    out->fdwLine = MIXERLINE_LINEF_ACTIVE | (line.is_source ? MIXERLINE_LINEF_SOURCE : 0);
    out->dwComponentType = line.component_type;
    // Every line reports a single channel.
    out->cChannels = 1;
    out->cConnections = line.connections;
    out->cControls = static_cast<DWORD>(line.controls.size());
    CopyName(line.name, out->szShortName, 16);
    CopyName(line.name, out->szName, 64);
    out->Target.dwType = line.target_type;
    // Only wave-out and wave-in targets carry a device number. An undefined target, or a mixer
    // with no wave device in that direction, reports 0xFFFFFFFF.
    const std::optional<UINT> wave = line.target_type == MIXERLINE_TARGETTYPE_WAVEOUT  ? mixer.wave_out
                                     : line.target_type == MIXERLINE_TARGETTYPE_WAVEIN ? mixer.wave_in
                                                                                        : std::nullopt;
    out->Target.dwDeviceID = wave.value_or(0xFFFFFFFFu);
    CopyName(mixer.product_name.c_str(), out->Target.szPname, 32);
}

void DescribeControl(const MixerControlModel& control, UINT32 steps, MIXERCONTROLW* out) {
    std::memset(out, 0, sizeof *out);
    // Unlike DescribeLine, this writes its own struct size into cbStruct.
    out->cbStruct = sizeof *out;
    out->dwControlID = control.id;
    out->dwControlType = control.type;
    out->fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    CopyName(control.name, out->szShortName, 16);
    CopyName(control.name, out->szName, 64);
    const bool volume = control.type == MIXERCONTROL_CONTROLTYPE_VOLUME;
    out->Bounds.dwMinimum = 0;
    // A volume runs from 0 to steps with steps levels, for example 0 to 100. A mute runs from 0 to
    // 1 and reports no steps.
    out->Bounds.dwMaximum = volume ? steps : 1;
    out->Metrics.cSteps = volume ? steps : 0;
}

// Returns the first match in model order. An unrecognised query returns null.
const MixerLineModel* FindLine(const MixerModel& mixer, const MIXERLINEW& asked, DWORD query) {
    for (const MixerLineModel& line : mixer.lines) {
        switch (query) {
            case MIXER_GETLINEINFOF_DESTINATION:
                if (!line.is_source && line.destination == asked.dwDestination) return &line;
                break;
            case MIXER_GETLINEINFOF_SOURCE:
                if (line.is_source && line.destination == asked.dwDestination && line.source == asked.dwSource)
                    return &line;
                break;
            case MIXER_GETLINEINFOF_LINEID:
                if (line.line_id == asked.dwLineID) return &line;
                break;
            case MIXER_GETLINEINFOF_COMPONENTTYPE:
                if (line.component_type == asked.dwComponentType) return &line;
                break;
            default: return nullptr;
        }
    }
    return nullptr;
}

UINT32 StepsOf(DWORD devinst, AudioControl control) {
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    // At least 1, with or without an audio machine. This keeps a volume's maximum above 0 and the
    // division in mixerSetControlDetails away from zero.
    return audio ? std::max<UINT32>(1, audio->ReadControl(devinst, control).steps) : 1;
}

bool DetailsUsable(const MIXERCONTROLDETAILS* details) {
    // Checks the header and that each entry holds one DWORD. The buffer's real extent is taken as
    // cChannels entries of cbDetails bytes.
    return details && details->cbStruct >= sizeof(MIXERCONTROLDETAILS) && details->cChannels >= 1 &&
           details->cbDetails >= sizeof(DWORD) && details->paDetails;
}

}  // namespace
}  // namespace platform::wave

using namespace platform::wave;

// Rebuilds the model, so the count follows the endpoints active at this call.
UINT mixerGetNumDevs() { return static_cast<UINT>(Mixers().size()); }

MMRESULT mixerOpen(HMIXER* phmx, UINT_PTR uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    if (!phmx) return MMSYSERR_INVALPARAM;
    *phmx = nullptr;
    WaveNotifier notifier;
    // CALLBACK_WINDOW is the kind passed as acceptable. A nonzero result from Make is returned as
    // the error.
    if (MMRESULT result = WaveNotifier::Make(fdwOpen & CALLBACK_TYPEMASK, dwCallback, dwInstance, CALLBACK_WINDOW, &notifier))
        return result;
    MixerModel model;
    // The open flags' type bits say what uMxId names. *phmx stays null on every failure path.
    if (MMRESULT result = ModelOf(reinterpret_cast<HMIXEROBJ>(uMxId), fdwOpen & MIXER_OBJECTF_TYPEMASK, &model))
        return result;
    auto mixer = std::make_shared<OpenMixer>(model.devinst, notifier);
    HANDLE handle = AddOpenHandle(mixer);
    // Only opens with a window are registered for change posts.
    if (notifier.Window()) Listen(handle, mixer);
    *phmx = static_cast<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx) {
    // The lookup comes first, so a handle of another kind is refused instead of removed.
    if (!FindOpenHandle<OpenMixer>(hmx)) return MMSYSERR_INVALHANDLE;
    RemoveOpenHandle(hmx);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDevCapsW(UINT_PTR uMxId, MIXERCAPSW* pmxcaps, UINT cbmxcaps) {
    if (!pmxcaps || cbmxcaps < sizeof(MIXERCAPSW)) return MMSYSERR_INVALPARAM;
    MixerModel model;
    // The caps call takes no type flags. A value that looks like a handle is read as a mixer
    // handle, anything else as a mixer ID.
    const DWORD type = IsHandleValue(uMxId) ? MIXER_OBJECTF_HMIXER : MIXER_OBJECTF_MIXER;
    if (MMRESULT result = ModelOf(reinterpret_cast<HMIXEROBJ>(uMxId), type, &model)) return result;
    *pmxcaps = MIXERCAPSW{};
    // Fixed identification values; fdwSupport stays 0.
    pmxcaps->wMid = 1;
    pmxcaps->wPid = 103;
    pmxcaps->vDriverVersion = 0x0100;
    CopyName(model.product_name.c_str(), pmxcaps->szPname, 32);
    pmxcaps->cDestinations = model.destinations;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoW(HMIXEROBJ hmxobj, MIXERLINEW* pmxl, DWORD fdwInfo) {
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEW)) return MMSYSERR_INVALPARAM;
    MixerModel model;
    if (MMRESULT result = ModelOf(hmxobj, fdwInfo, &model)) return result;
    // fdwInfo carries both the object type in its top bits and the query in its low bits.
    const MixerLineModel* line = FindLine(model, *pmxl, fdwInfo & MIXER_GETLINEINFOF_QUERYMASK);
    if (!line) return MIXERR_INVALLINE;
    DescribeLine(model, *line, pmxl);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ hmxobj, MIXERLINECONTROLSW* pmxlc, DWORD fdwControls) {
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSW) || !pmxlc->pamxctrl ||
        pmxlc->cbmxctrl < sizeof(MIXERCONTROLW))
        return MMSYSERR_INVALPARAM;
    MixerModel model;
    if (MMRESULT result = ModelOf(hmxobj, fdwControls, &model)) return result;
    const DWORD query = fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK;
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        const MixerLineModel* line = nullptr;
        // FindControl also reports the line that owns the control, and that line's ID is written
        // back to the caller.
        const MixerControlModel* control = FindControl(model, pmxlc->dwControlID, &line);
        if (!control) return MIXERR_INVALCONTROL;
        pmxlc->dwLineID = line->line_id;
        DescribeControl(*control, StepsOf(model.devinst, control->control), pmxlc->pamxctrl);
        return MMSYSERR_NOERROR;
    }
    const MixerLineModel* line = nullptr;
    // ALL and ONEBYTYPE both need the line named by dwLineID. If several lines share that ID, the
    // last one is kept.
    for (const MixerLineModel& candidate : model.lines)
        if (candidate.line_id == pmxlc->dwLineID) line = &candidate;
    if (!line) return MIXERR_INVALLINE;
    if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        for (const MixerControlModel& control : line->controls) {
            if (control.type != pmxlc->dwControlType) continue;
            DescribeControl(control, StepsOf(model.devinst, control.control), pmxlc->pamxctrl);
            return MMSYSERR_NOERROR;
        }
        return MIXERR_INVALCONTROL;
    }
    // ALL requires the caller's count to match exactly, for example 2 for a Wave line with volume
    // and mute.
    if (query != MIXER_GETLINECONTROLSF_ALL || pmxlc->cControls != line->controls.size()) return MMSYSERR_INVALPARAM;
    for (size_t i = 0; i < line->controls.size(); ++i) {
        // Entries are spaced by the caller's cbmxctrl, which may be larger than MIXERCONTROLW.
        auto* slot = reinterpret_cast<MIXERCONTROLW*>(reinterpret_cast<BYTE*>(pmxlc->pamxctrl) + i * pmxlc->cbmxctrl);
        DescribeControl(line->controls[i], StepsOf(model.devinst, line->controls[i].control), slot);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    if (!DetailsUsable(pmxcd) || (fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALPARAM;
    MixerModel model;
    if (MMRESULT result = ModelOf(hmxobj, fdwDetails, &model)) return result;
    const MixerControlModel* control = FindControl(model, pmxcd->dwControlID);
    if (!control) return MIXERR_INVALCONTROL;
    const auto state = platform::machine::CurrentMachine().Audio()->ReadControl(model.devinst, control->control);
    if (!state.present) return MMSYSERR_NODRIVER;
    const bool volume = control->type == MIXERCONTROL_CONTROLTYPE_VOLUME;
    // A volume maps the device's 0..1 value onto the steps and rounds: 0.5 with 100 steps gives
    // 50, and 0.333 gives 33. A mute is 1 for any nonzero value.
    const DWORD raw = volume ? static_cast<DWORD>(std::lround(std::clamp(state.value, 0.0, 1.0) * state.steps))
                             : (state.value != 0.0 ? 1u : 0u);
    for (DWORD channel = 0; channel < pmxcd->cChannels; ++channel)
        std::memcpy(static_cast<BYTE*>(pmxcd->paDetails) + size_t(channel) * pmxcd->cbDetails, &raw, sizeof raw);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    if (!DetailsUsable(pmxcd) || (fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALPARAM;
    MixerModel model;
    if (MMRESULT result = ModelOf(hmxobj, fdwDetails, &model)) return result;
    const MixerControlModel* control = FindControl(model, pmxcd->dwControlID);
    if (!control) return MIXERR_INVALCONTROL;
    DWORD raw = 0;
    // Only the first channel's value is read.
    std::memcpy(&raw, pmxcd->paDetails, sizeof raw);
    double value = raw != 0 ? 1.0 : 0.0;
    platform::machine::AudioMachine* audio = platform::machine::CurrentMachine().Audio();
    if (control->type == MIXERCONTROL_CONTROLTYPE_VOLUME) {
        const UINT32 steps = StepsOf(model.devinst, control->control);
        // With 100 steps, 101 is refused and 50 becomes 0.5.
        if (raw > steps) return MMSYSERR_INVALPARAM;
        value = double(raw) / double(steps);
        // The step the control shows already: no change, even where the
        // hardware's finer value is not exactly that step.
        const platform::machine::AudioControlState current =
            audio ? audio->ReadControl(model.devinst, control->control) : platform::machine::AudioControlState{};
        if (current.present && std::lround(std::clamp(current.value, 0.0, 1.0) * steps) == long(raw))
            return MMSYSERR_NOERROR;
    }
    // No audio machine, or any failed write, is reported as no driver.
    return audio && audio->WriteControl(model.devinst, control->control, value) == ERROR_SUCCESS ? MMSYSERR_NOERROR
                                                                                               : MMSYSERR_NODRIVER;
}
