// The simulated machine's command language, for people (the "Simulated
// devices" window, the headless mode) and scripts: one command per line.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_settings.h"
#include "sim/sim.h"

namespace sim {
namespace {

using Words = std::vector<std::string>;

// One entry of the command table. Name and arguments feed the usage and help lines. argument_count
// is the exact number of words RunCommand demands after the name. run receives all the words, with
// the name at index 0, plus the string for its result or error.
struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    size_t argument_count;
    std::function<bool(const Words&, std::string*)> run;
};

// Declared ahead because HoldCamera calls it before its definition further down.
bool WithState(const std::string& name, std::string* output, const std::function<void(DeviceState&)>& change);

// Cameras say who holds them: "free" or "in-use-by=NAME".
std::string Holder(const SimDevice& device, const DeviceState& state) {
    // Non-camera devices, including unknown models, add nothing to the device line. Cameras add a
    // field that starts with two spaces.
    const DeviceModel* model = FindDeviceModel(device.model);
    if (!model || !HasFunction(*model, "video")) return "";
    return state.in_use_by.empty() ? "  free" : "  in-use-by=" + state.in_use_by;
}

// Rounds to the nearest whole percent by adding a half before truncating: 0.456 gives 46%, and
// 0.454 gives 45%.
std::string Percent(double value) { return std::to_string(static_cast<int>(value * 100.0 + 0.5)) + "%"; }

// The audio controls that a person or a program moved from where they start.
std::string AudioControls(const DeviceState& state) {
    // A volume appears only when it is not exactly 1.0, and a mute only when it is set. The
    // two-space prefixes match the other fields of DeviceLine.
    std::string text;
    if (state.mic_volume != 1.0) text += "  mic-volume=" + Percent(state.mic_volume);
    if (state.mic_mute) text += "  mic-mute";
    if (state.line_in_volume != 1.0) text += "  line-in-volume=" + Percent(state.line_in_volume);
    if (state.master_volume != 1.0) text += "  master-volume=" + Percent(state.master_volume);
    if (state.wave_volume != 1.0) text += "  wave-volume=" + Percent(state.wave_volume);
    if (state.wave_mute) text += "  wave-mute";
    return text;
}

// "mic", "line-in", "master", "wave": the control a command names.
std::optional<platform::machine::AudioControl> VolumeControlNamed(const std::string& name) {
    using platform::machine::AudioControl;
    // Names are matched exactly. Any other word, upper-case forms included, gives nullopt and so
    // the caller's usage error.
    if (name == "mic") return AudioControl::kMicrophoneVolume;
    if (name == "line-in") return AudioControl::kLineInVolume;
    if (name == "master") return AudioControl::kMasterVolume;
    if (name == "wave") return AudioControl::kWaveVolume;
    return std::nullopt;
}

// Reports two distinct errors: an unknown device name, or a device whose audio side refuses the
// control. The value is a fraction from 0 to 1 for volumes, or 1.0 or 0.0 for mutes.
bool SetAudioControl(const std::string& name, platform::machine::AudioControl control, double value,
                     std::string* output) {
    auto state = machine().State(name);
    if (!state) {
        *output = "no device named \"" + name + "\"";
        return false;
    }
    if (!machine().audio().SetControl(state, control, value)) {
        *output = name + " has no such control";
        return false;
    }
    return true;
}

std::string DeviceLine(const SimDevice& device) {
    // Formats from the DeviceState copy that Snapshot returns, not inside With.
    DeviceState state = device.state->Snapshot();
    char line[160];
    // The buffer cuts the fixed part at 159 characters. VID and PID print as four upper-case hex
    // digits, so 0x1A2 prints as 01A2.
    std::snprintf(line, sizeof line, "%-16s %-20s %04X:%04X  %s%s", device.name.c_str(), device.model.c_str(),
                  device.vid, device.pid, state.plugged ? "plugged" : "unplugged", Holder(device, state).c_str());
    std::string text = line;
    if (state.mic_muted) text += "  mic muted";
    if (state.mic_stalled) text += "  mic stalled";
    if (state.audio_start_fails) text += "  audio start fails";
    if (state.loop_broken) text += "  loop broken";
    if (state.requests_stalled) text += "  requests stalled";
    return text + AudioControls(state) + "\n";
}

// "camera: pan -3 tilt 0 zoom 100 frames 412 streaming"
bool ShowCamera(const Words& words, std::string* output) {
    // words[1] exists because RunCommand checked the word count before calling.
    std::optional<CameraReading> camera = ReadCamera(words[1]);
    if (!camera) {
        *output = "no camera named \"" + words[1] + "\"";
        return false;
    }
    char line[160];
    // The temporary in-use-by string lives until the end of the full expression, so its c_str
    // stays valid for the snprintf call.
    std::snprintf(line, sizeof line, "%s: pan %ld tilt %ld zoom %ld frames %llu %s%s", camera->name.c_str(),
                  static_cast<long>(camera->pan), static_cast<long>(camera->tilt), static_cast<long>(camera->zoom),
                  camera->frames, camera->streaming ? "streaming" : "idle",
                  camera->in_use_by.empty() ? "" : (" in-use-by=" + camera->in_use_by).c_str());
    *output = line;
    return true;
}

// The camera check comes first, so a device that is not a camera is refused with the camera
// message even though WithState would accept its name. An empty holder frees the camera and sets
// owner_process to 0; any other holder gets its id from HolderProcessId.
bool HoldCamera(const std::string& name, const std::string& holder, std::string* output) {
    std::optional<CameraReading> camera = ReadCamera(name);
    if (!camera) {
        *output = "no camera named \"" + name + "\"";
        return false;
    }
    // The holder runs as a process of the machine for as long as it holds it.
    WithState(name, output, [&holder](DeviceState& state) {
        state.in_use_by = holder;
        state.owner_process = holder.empty() ? 0 : HolderProcessId(holder);
    });
    *output = name + (holder.empty() ? ": free" : ": in use by " + holder);
    return true;
}

// "OrvDPPApp.exe vid=...": one line per program started on the machine.
bool ListPrograms(const Words&, std::string* output) {
    std::string text;
    for (const auto& start : machine().system().Starts()) {
        const std::string path = to_utf8(start.path);
        // Keeps the text after the last backslash. For a path with no backslash, find_last_of
        // gives npos, npos + 1 wraps to 0, and the whole path is kept.
        text += path.substr(path.find_last_of('\\') + 1) + " " + to_utf8(start.parameters) + "\n";
    }
    *output = text.empty() ? "(no programs started)\n" : text;
    return true;
}

bool ListDevices(const Words&, std::string* output) {
    WorldView view = machine().Current();
    std::string text;
    for (const SimDevice& device : view.world->devices()) text += DeviceLine(device);
    // The sleep or awake line is always appended last, even after "(no devices)".
    if (view.world->devices().empty()) text += "(no devices)\n";
    *output = text + (machine().asleep() ? "# the machine is asleep\n" : "# the machine is awake\n");
    return true;
}

// Runs a device event and reports "<name>: <done>" or its error.
Command DeviceEvent(const char* name, const char* help, bool (Machine::*event)(std::string_view, std::string*),
                    const char* done) {
    // Takes a Machine member-function pointer, so one helper serves plug, unplug and vanish. On
    // failure the machine's error text is passed through unchanged; on success the output reads
    // "NAME: done".
    return {name, "NAME", help, 1, [event, done](const Words& words, std::string* output) {
                std::string error;
                if (!(machine().*event)(words[1], &error)) {
                    *output = error;
                    return false;
                }
                *output = words[1] + ": " + done;
                return true;
            }};
}

// Same pattern as DeviceEvent for machine-wide events, which take no device name, so
// argument_count is 0 and the argument text is empty.
Command PowerEvent(const char* name, const char* help, bool (Machine::*event)(std::string*), const char* done) {
    return {name, "", help, 0, [event, done](const Words&, std::string* output) {
                std::string error;
                if (!(machine().*event)(&error)) {
                    *output = error;
                    return false;
                }
                *output = done;
                return true;
            }};
}

// Runs change on the named device's state through With. For an unknown name it writes the error
// and never calls change.
bool WithState(const std::string& name, std::string* output, const std::function<void(DeviceState&)>& change) {
    auto state = machine().State(name);
    if (!state) {
        *output = "no device named \"" + name + "\"";
        return false;
    }
    state->With(change);
    return true;
}

// Built once on first use. This order is the order of the help output and of the search in
// RunCommand, where the first entry whose name matches wins.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"help", "", "lists the commands", 0,
         [](const Words&, std::string* output) {
             *output = CommandHelp();
             return true;
         }},
        {"devices", "", "lists the scenario's devices and the machine's power state", 0, ListDevices},
        DeviceEvent("plug", "plugs the device in (arrival of each interface)", &Machine::Plug, "plugged in"),
        DeviceEvent("unplug", "removes the device safely (query-remove, remove-pending, remove-complete)",
                    &Machine::Unplug, "unplugged"),
        DeviceEvent("vanish", "pulls the device out without asking (remove-complete only)", &Machine::Vanish,
                    "vanished"),
        PowerEvent("sleep", "puts the machine to sleep", &Machine::Sleep, "machine: asleep"),
        PowerEvent("resume", "wakes the machine up; devices changed while asleep are reported", &Machine::Resume,
                   "machine: awake"),
        {"fail", "NAME", "makes the device's next driver request fail", 1,
         [](const Words& words, std::string* output) {
             // Only the flag is written here. For an unknown name, WithState's error stays in
             // output.
             if (!WithState(words[1], output, [](DeviceState& state) { state.fail_next_request = true; }))
                 return false;
             *output = words[1] + ": the next request will fail";
             return true;
         }},
        {"stall", "NAME on|off", "the device's driver holds its requests unanswered, or answers them", 2,
         [](const Words& words, std::string* output) {
             // Arguments are checked before the device is looked up. A bad word therefore gives
             // this usage error even when the name is also unknown.
             if (words[2] != "on" && words[2] != "off") {
                 *output = "\"stall\" needs on or off";
                 return false;
             }
             const bool stalled = words[2] == "on";
             if (!WithState(words[1], output, [stalled](DeviceState& state) { state.requests_stalled = stalled; }))
                 return false;
             *output = words[1] + (stalled ? ": requests are held unanswered" : ": requests are answered");
             return true;
         }},
        {"in-use", "NAME yes|no", "marks the camera as held by another application, or free", 2,
         [](const Words& words, std::string* output) {
             if (words[2] != "yes" && words[2] != "no") {
                 *output = "\"in-use\" needs yes or no";
                 return false;
             }
             // "yes" holds the camera under kAnotherApplication. "no" passes an empty holder,
             // which frees it.
             return HoldCamera(words[1], words[2] == "yes" ? kAnotherApplication : "", output);
         }},
        {"in-use-by", "NAME APP|none", "marks the camera as held by application APP (none: free)", 2,
         [](const Words& words, std::string* output) {
             // APP must pass the device-name rule. The word none is taken to mean "free", so a
             // program named none cannot be set as holder.
             if (words[2] != "none" && !IsValidDeviceName(words[2])) {
                 *output = "\"in-use-by\" needs a program name (letters, digits, '-' or '_') or none";
                 return false;
             }
             return HoldCamera(words[1], words[2] == "none" ? "" : words[2], output);
         }},
        {"camera", "NAME", "shows the camera's pan, tilt, zoom and pictures delivered", 1, ShowCamera},
        {"programs", "", "lists the programs started on the machine, with their parameters", 0, ListPrograms},
        {"mic", "NAME ok|muted|stalled",
         "the microphone works, delivers packets flagged silent, or delivers none", 2,
         [](const Words& words, std::string* output) {
             const std::string& mode = words[2];
             if (mode != "ok" && mode != "muted" && mode != "stalled") {
                 *output = "\"mic\" needs ok, muted or stalled";
                 return false;
             }
             // Both flags are written in one With call, so "ok" clears both, "muted" sets only
             // mic_muted, and "stalled" sets only mic_stalled.
             if (!WithState(words[1], output, [&mode](DeviceState& state) {
                     state.mic_muted = mode == "muted";
                     state.mic_stalled = mode == "stalled";
                 }))
                 return false;
             *output = words[1] + ": microphone " + mode;
             return true;
         }},
        {"audio-start", "NAME ok|fails", "the device starts its audio streams, or refuses to", 2,
         [](const Words& words, std::string* output) {
             if (words[2] != "ok" && words[2] != "fails") {
                 *output = "\"audio-start\" needs ok or fails";
                 return false;
             }
             const bool fails = words[2] == "fails";
             if (!WithState(words[1], output, [fails](DeviceState& state) { state.audio_start_fails = fails; }))
                 return false;
             *output = words[1] + (fails ? ": audio streams will not start" : ": audio streams start");
             return true;
         }},
        {"loop", "NAME yes|no", "the speakerphone's loudspeaker reaches its microphone, or not", 2,
         [](const Words& words, std::string* output) {
             if (words[2] != "yes" && words[2] != "no") {
                 *output = "\"loop\" needs yes or no";
                 return false;
             }
             // "yes" means the loudspeaker is heard, so loop_broken is the inverse and is set by
             // "no".
             const bool broken = words[2] == "no";
             if (!WithState(words[1], output, [broken](DeviceState& state) { state.loop_broken = broken; }))
                 return false;
             *output = words[1] + (broken ? ": the loudspeaker is not heard" : ": the loudspeaker is heard");
             return true;
         }},
        {"volume", "NAME mic|line-in|master|wave PERCENT", "sets a volume of the device's hardware (0 to 100)", 3,
         [](const Words& words, std::string* output) {
             const auto control = VolumeControlNamed(words[2]);
             char* end = nullptr;
             const long percent = std::strtol(words[3].c_str(), &end, 10);
             // strtol stops at the first character that is not part of the number. Requiring *end
             // to be the terminator rejects "50%" or "5x", and the range test rejects "-1" and
             // "101". For example, "75" becomes 0.75.
             if (!control || !end || *end != 0 || words[3].empty() || percent < 0 || percent > 100) {
                 *output = "\"volume\" needs mic, line-in, master or wave and a percentage from 0 to 100";
                 return false;
             }
             // The echoed value is words[3] as typed, so "+50", which strtol accepts, is reported
             // as +50%.
             if (!SetAudioControl(words[1], *control, static_cast<double>(percent) / 100.0, output)) return false;
             *output = words[1] + ": " + words[2] + " volume " + words[3] + "%";
             return true;
         }},
        {"mute", "NAME mic|wave on|off", "mutes or unmutes the device's microphone or its wave output", 3,
         [](const Words& words, std::string* output) {
             using platform::machine::AudioControl;
             const bool mic = words[2] == "mic";
             if ((!mic && words[2] != "wave") || (words[3] != "on" && words[3] != "off")) {
                 *output = "\"mute\" needs mic or wave and on or off";
                 return false;
             }
             // "mic" picks the microphone mute and "wave" the wave mute. The value sent is 1.0 for
             // on and 0.0 for off.
             const AudioControl control = mic ? AudioControl::kMicrophoneMute : AudioControl::kWaveMute;
             if (!SetAudioControl(words[1], control, words[3] == "on" ? 1.0 : 0.0, output)) return false;
             *output = words[1] + ": " + words[2] + (words[3] == "on" ? " muted" : " unmuted");
             return true;
         }},
        {"audio-speed", "N", "runs the audio clock N times faster than real time (1: real time)", 1,
         [](const Words& words, std::string* output) {
             char* end = nullptr;
             const double speed = std::strtod(words[1].c_str(), &end);
             // !(speed > 0) rejects zero, negatives and NaN, which strtod produces from "nan".
             if (!end || *end != 0 || !(speed > 0)) {
                 *output = "\"audio-speed\" needs a positive number";
                 return false;
             }
             machine().audio().SetSpeed(speed);
             char text[64];
             // Reads the speed back from the audio clock rather than echoing the input, so the
             // reply shows what SetSpeed kept.
             std::snprintf(text, sizeof text, "audio clock: %g times real time", machine().audio().Speed());
             *output = text;
             return true;
         }},
        {"scenario", "NAME", "replaces the world with a scenario (a name or a file path)", 1,
         [](const Words& words, std::string* output) {
             // On failure LoadScenario has already written its error into output. On success this
             // message replaces anything it wrote.
             if (!LoadScenario(words[1], output)) return false;
             *output = "scenario " + words[1] + " loaded";
             return true;
         }},
    };
    return commands;
}

Words SplitWords(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    // Splits on any run of whitespace and drops empty words, so "  plug   camera " gives two
    // words.
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

}  // namespace

bool RunCommand(const std::string& line, std::string* output) {
    Words words = SplitWords(line);
    if (words.empty()) {
        *output = "empty command (try \"help\")";
        return false;
    }
    for (const Command& command : Commands()) {
        if (words[0] != command.name) continue;
        // The count must match exactly, so extra words are refused too: "plug camera now" gives
        // "usage: plug NAME". A command without arguments prints its name with no trailing space.
        if (words.size() != command.argument_count + 1) {
            *output = "usage: " + std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
            return false;
        }
        // The first command whose name matches decides the result. Later entries are never tried.
        return command.run(words, output);
    }
    *output = "unknown command \"" + words[0] + "\" (try \"help\")";
    return false;
}

std::string CommandHelp() {
    std::string text;
    for (const Command& command : Commands()) {
        // Builds usage text in the same way as the usage error in RunCommand, so the two always
        // agree.
        std::string usage = std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
        char line[200];
        // Pads each usage to 25 columns so the help texts line up. The 200-byte buffer cuts a
        // longer line short.
        std::snprintf(line, sizeof line, "%-25s %s\n", usage.c_str(), command.help);
        text += line;
    }
    return text + "NAME is a device's name in the scenario (see \"devices\"), e.g. camera, camera2, speakerphone.\n";
}

}  // namespace sim
