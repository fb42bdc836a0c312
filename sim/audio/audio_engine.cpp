#include "sim/audio/audio_engine.h"

#include <pthread.h>

#include <algorithm>

#include "platform/avrt/avrt.h"
#include "platform/setupapi/setupapi.h"
#include "sim/machine/machine.h"

namespace sim {
namespace {

using platform::machine::AudioFlow;
using platform::machine::AudioStreamClient;

constexpr std::chrono::nanoseconds kPeriod =
    std::chrono::nanoseconds(1'000'000'000LL * AudioEngine::kPeriodFrames / AudioEngine::kSampleRate);
// How long a clock running faster than real time waits for a stream that is
// behind, and how long a capture packet a client has no room for yet is
// offered again, before the device moves on without it.
constexpr auto kPatience = std::chrono::milliseconds(25);
constexpr auto kPoll = std::chrono::microseconds(100);
// What a muted microphone's packets hold besides their silent flag: not
// zeros, so a recorder that copies them instead of writing silence shows.
constexpr float kMutedGarbage = 0.25f;

bool HasInterface(const DeviceNode& node, const GUID& category) {
    return std::any_of(node.interfaces.begin(), node.interfaces.end(),
                       [&](const DeviceInterface& i) { return i.category == category; });
}

using platform::machine::AudioControl;

// Where a control lives in the device's state, and whether a node of that
// kind has it: microphones have volume and mute, on-board audio a line
// input too, loudspeakers a master volume and a wave output volume and mute.
double* ControlField(DeviceState& state, AudioControl control) {
    switch (control) {
        case AudioControl::kMicrophoneVolume: return &state.mic_volume;
        case AudioControl::kLineInVolume: return &state.line_in_volume;
        case AudioControl::kMasterVolume: return &state.master_volume;
        case AudioControl::kWaveVolume: return &state.wave_volume;
        default: return nullptr;
    }
}

bool* MuteField(DeviceState& state, AudioControl control) {
    if (control == AudioControl::kMicrophoneMute) return &state.mic_mute;
    if (control == AudioControl::kWaveMute) return &state.wave_mute;
    return nullptr;
}

bool NodeHasControl(const DeviceNode& node, DriverKind kind, AudioControl control) {
    if (!HasInterface(node, KSCATEGORY_AUDIO)) return false;
    switch (control) {
        case AudioControl::kMicrophoneVolume:
        case AudioControl::kMicrophoneMute: return HasInterface(node, KSCATEGORY_CAPTURE);
        case AudioControl::kLineInVolume: return kind == DriverKind::kGenericAudio && HasInterface(node, KSCATEGORY_CAPTURE);
        default: return HasInterface(node, KSCATEGORY_RENDER);
    }
}

// Reads or writes one control in the state; the result is the value after.
double AccessControl(DeviceState& state, AudioControl control, const double* write) {
    if (bool* mute = MuteField(state, control)) {
        if (write) *mute = *write != 0.0;
        return *mute ? 1.0 : 0.0;
    }
    double* volume = ControlField(state, control);
    if (write) *volume = std::clamp(*write, 0.0, 1.0);
    return *volume;
}

}  // namespace

struct AudioEngine::Slot {
    std::shared_ptr<AudioStreamClient> client;  // null once the stream is closed
    std::shared_ptr<DeviceStateCell> device;
    DriverKind kind;
    AudioFlow flow;
    bool running = false;
    bool lost = false;
    bool lost_told = false;
};

struct AudioEngine::DeviceAudio {
    std::mutex mutex;  // guards the wiring below; the audio thread alone uses scratch
    std::shared_ptr<AcousticLoop> loop;  // the speakerphone's room
    std::shared_ptr<AudioSource> own_source;
    std::shared_ptr<AudioSource> source_override;
    std::vector<std::shared_ptr<AudioSink>> sinks;
    std::vector<float> mix;
    std::vector<float> packet;
};

class AudioEngine::Stream final : public platform::machine::AudioStream {
public:
    Stream(AudioEngine& engine, std::shared_ptr<Slot> slot) : m_engine(engine), m_slot(std::move(slot)) {}

    ~Stream() override {
        std::lock_guard lock(m_engine.m_mutex);
        m_slot->client.reset();
        m_slot->running = false;
        std::erase(m_engine.m_slots, m_slot);
    }

    DWORD Start() override {
        const bool refuses = m_slot->device->With([](DeviceState& state) { return state.audio_start_fails; });
        std::lock_guard lock(m_engine.m_mutex);
        if (m_slot->lost) return ERROR_DEVICE_NOT_CONNECTED;
        if (refuses) return ERROR_GEN_FAILURE;
        m_slot->running = true;
        m_engine.m_changed.notify_all();
        return ERROR_SUCCESS;
    }

    void Stop() override {
        std::lock_guard lock(m_engine.m_mutex);
        m_slot->running = false;
    }

private:
    AudioEngine& m_engine;
    std::shared_ptr<Slot> m_slot;
};

AudioEngine::AudioEngine(Machine& machine) : m_machine(machine), m_clock(SpeedFromEnvironment()) {}

AudioEngine::~AudioEngine() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

platform::machine::AudioStreamFormat AudioEngine::MixFormat(DWORD, AudioFlow) { return {kSampleRate, kChannels}; }

UINT32 AudioEngine::PeriodFrames(DWORD, AudioFlow) { return kPeriodFrames; }

DWORD AudioEngine::OpenStream(DWORD devinst, AudioFlow flow, std::shared_ptr<AudioStreamClient> client,
                              std::unique_ptr<platform::machine::AudioStream>* stream) {
    if (!client || !stream) return ERROR_INVALID_PARAMETER;
    const WorldView view = m_machine.Current();
    const DeviceNode* node = view.world->Node(devinst);
    const SimDevice* device = node ? view.world->DeviceOf(*node) : nullptr;
    const std::optional<DriverKind> kind = node ? view.world->DriverOf(*node) : std::nullopt;
    const GUID& direction = flow == AudioFlow::kCapture ? KSCATEGORY_CAPTURE : KSCATEGORY_RENDER;
    if (!device || !kind || (*kind != DriverKind::kMakerAudio && *kind != DriverKind::kGenericAudio) ||
        !view.Present(devinst) || !HasInterface(*node, KSCATEGORY_AUDIO) || !HasInterface(*node, direction))
        return ERROR_FILE_NOT_FOUND;
    auto slot = std::make_shared<Slot>();
    slot->client = std::move(client);
    slot->device = device->state;
    slot->kind = *kind;
    slot->flow = flow;
    {
        std::lock_guard lock(m_mutex);
        m_slots.push_back(slot);
        AudioOf(slot->device, slot->kind);
        EnsureThread();
    }
    *stream = std::make_unique<Stream>(*this, slot);
    // A removal between the look above and the registration missed the slot.
    if (!m_machine.Current().Present(devinst)) DeviceGone(slot->device.get());
    return ERROR_SUCCESS;
}

bool AudioEngine::EndpointServices() { return m_machine.Current().world->settings().endpoint_services; }

platform::machine::AudioControlState AudioEngine::ReadControl(DWORD devinst, AudioControl control) {
    const WorldView view = m_machine.Current();
    const DeviceNode* node = view.world->Node(devinst);
    const SimDevice* device = node ? view.world->DeviceOf(*node) : nullptr;
    const std::optional<DriverKind> kind = node ? view.world->DriverOf(*node) : std::nullopt;
    platform::machine::AudioControlState result;
    if (!device || !kind || !view.Present(devinst) || !NodeHasControl(*node, *kind, control)) return result;
    device->state->With([&](DeviceState& state) {
        result.value = AccessControl(state, control, nullptr);
        result.steps = state.volume_steps;
    });
    result.present = true;
    result.hardware = *kind == DriverKind::kMakerAudio;
    return result;
}

DWORD AudioEngine::WriteControl(DWORD devinst, AudioControl control, double value) {
    const WorldView view = m_machine.Current();
    const DeviceNode* node = view.world->Node(devinst);
    const SimDevice* device = node ? view.world->DeviceOf(*node) : nullptr;
    const std::optional<DriverKind> kind = node ? view.world->DriverOf(*node) : std::nullopt;
    if (!device || !kind || !view.Present(devinst) || !NodeHasControl(*node, *kind, control))
        return ERROR_FILE_NOT_FOUND;
    const bool changed = device->state->With([&](DeviceState& state) {
        const double before = AccessControl(state, control, nullptr);
        return AccessControl(state, control, &value) != before;
    });
    if (changed) m_machine.ReportAudioControl(devinst, control);
    return ERROR_SUCCESS;
}

DWORD AudioEngine::AudioNodeOf(const DeviceStateCell* device) {
    const WorldView view = m_machine.Current();
    for (const SimDevice& candidate : view.world->devices()) {
        if (candidate.state.get() != device) continue;
        for (DevInst devinst : candidate.nodes) {
            const DeviceNode* node = view.world->Node(devinst);
            if (node && HasInterface(*node, KSCATEGORY_AUDIO)) return devinst;
        }
    }
    return 0;
}

bool AudioEngine::SetControl(const std::shared_ptr<DeviceStateCell>& device, AudioControl control, double value) {
    const DWORD devinst = AudioNodeOf(device.get());
    const WorldView view = m_machine.Current();
    const DeviceNode* node = devinst ? view.world->Node(devinst) : nullptr;
    const std::optional<DriverKind> kind = node ? view.world->DriverOf(*node) : std::nullopt;
    if (!node || !kind || !NodeHasControl(*node, *kind, control)) return false;
    if (view.Present(devinst)) return WriteControl(devinst, control, value) == ERROR_SUCCESS;
    device->With([&](DeviceState& state) { AccessControl(state, control, &value); });
    return true;
}

void AudioEngine::SetSpeed(double speed) {
    std::lock_guard lock(m_mutex);
    m_clock.SetSpeed(speed);
    m_rebase = true;
    m_changed.notify_all();
}

double AudioEngine::Speed() {
    std::lock_guard lock(m_mutex);
    return m_clock.speed();
}

ULONGLONG AudioEngine::Position() {
    std::lock_guard lock(m_mutex);
    return m_tick * kPeriodFrames;
}

// The driver of the device's audio function; a device without one is
// wired like on-board audio.
DriverKind AudioEngine::AudioKindOf(const std::shared_ptr<DeviceStateCell>& device) {
    const WorldView view = m_machine.Current();
    for (const SimDevice& candidate : view.world->devices()) {
        if (candidate.state != device) continue;
        for (DevInst devinst : candidate.nodes) {
            const DeviceNode* node = view.world->Node(devinst);
            const std::optional<DriverKind> kind = node ? view.world->DriverOf(*node) : std::nullopt;
            if (kind == DriverKind::kMakerAudio || kind == DriverKind::kGenericAudio) return *kind;
        }
    }
    return DriverKind::kGenericAudio;
}

void AudioEngine::SetCaptureSource(const std::shared_ptr<DeviceStateCell>& device, std::shared_ptr<AudioSource> source) {
    const DriverKind kind = AudioKindOf(device);  // asks the machine: before the engine's lock
    std::lock_guard lock(m_mutex);
    DeviceAudio& audio = AudioOf(device, kind);
    std::lock_guard wiring(audio.mutex);
    audio.source_override = std::move(source);
}

void AudioEngine::AddRenderSink(const std::shared_ptr<DeviceStateCell>& device, std::shared_ptr<AudioSink> sink) {
    const DriverKind kind = AudioKindOf(device);
    std::lock_guard lock(m_mutex);
    DeviceAudio& audio = AudioOf(device, kind);
    std::lock_guard wiring(audio.mutex);
    audio.sinks.push_back(std::move(sink));
}

void AudioEngine::DeviceGone(const DeviceStateCell* device) {
    std::lock_guard lock(m_mutex);
    for (const auto& slot : m_slots) {
        if (slot->device.get() != device) continue;
        slot->lost = true;
        slot->running = false;
    }
    m_changed.notify_all();
}

void AudioEngine::WorldReplaced() {
    std::lock_guard lock(m_mutex);
    for (const auto& slot : m_slots) {
        slot->lost = true;
        slot->running = false;
    }
    m_devices.clear();
    m_changed.notify_all();
}

// The speakerphone's microphone hears its loudspeaker; another device's
// microphone hears nothing and its loudspeaker plays into the void. Created
// on the first stream (or wiring) of the device. Called with m_mutex held.
AudioEngine::DeviceAudio& AudioEngine::AudioOf(const std::shared_ptr<DeviceStateCell>& device, DriverKind kind) {
    std::shared_ptr<DeviceAudio>& slot = m_devices[device.get()];
    if (!slot) {
        slot = std::make_shared<DeviceAudio>();
        if (kind == DriverKind::kMakerAudio) {
            AcousticLoopSettings settings;
            settings.connected = device->With([](DeviceState& state) { return !state.loop_broken; });
            slot->loop = std::make_shared<AcousticLoop>(settings);
            slot->own_source = slot->loop;
            slot->sinks.push_back(slot->loop);
        } else {
            slot->own_source = MakeSilence();
        }
    }
    return *slot;
}

void AudioEngine::EnsureThread() {
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "sim-audio");  // for people and benchmarks looking at threads
            // The device and the system's audio engine keep time ahead of
            // every program: a device thread a busy machine kept waiting
            // would signal its packets late and then hand them over in a burst.
            DWORD task_index = 0;
            const HANDLE task = AvSetMmThreadCharacteristicsW(u"Pro Audio", &task_index);
            Run();
            if (task) AvRevertMmThreadCharacteristics(task);
        });
    }
}

bool AudioEngine::AnyRunning() const {
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto& slot) { return slot->running; });
}

void AudioEngine::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        TellLostStreams(lock);
        if (!AnyRunning()) {
            m_rebase = true;
            WaitForWork(lock);
            continue;
        }
        if (m_rebase) {
            m_clock.Rebase(m_tick, AudioClock::RealClock::now());
            m_rebase = false;
        }
        if (WaitUntilDue(lock)) Tick(lock);
    }
}

void AudioEngine::WaitForWork(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] {
        return m_quit || AnyRunning() ||
               std::any_of(m_slots.begin(), m_slots.end(), [](const auto& s) { return s->lost && !s->lost_told; });
    });
}

// True when the next tick is due; false when something else woke the
// thread first (a removal to tell, a speed change, the end).
bool AudioEngine::WaitUntilDue(std::unique_lock<std::mutex>& lock) {
    const auto due = m_clock.Due(m_tick + 1, kPeriod);
    m_changed.wait_until(lock, due);
    if (m_quit || m_rebase) return false;
    if (std::any_of(m_slots.begin(), m_slots.end(), [](const auto& s) { return s->lost && !s->lost_told; }))
        return false;
    return AudioClock::RealClock::now() >= due;
}

void AudioEngine::TellLostStreams(std::unique_lock<std::mutex>& lock) {
    std::vector<std::shared_ptr<AudioStreamClient>> lost;
    for (const auto& slot : m_slots) {
        if (!slot->lost || slot->lost_told) continue;
        slot->lost_told = true;
        if (slot->client) lost.push_back(slot->client);
    }
    if (lost.empty()) return;
    lock.unlock();
    for (const auto& client : lost) client->DeviceLost();
    lock.lock();
}

void AudioEngine::WaitForReadyStreams(const std::vector<std::shared_ptr<Slot>>& running) {
    const auto give_up = AudioClock::RealClock::now() + kPatience;
    for (const auto& slot : running) {
        while (!slot->client->ReadyForPacket(kPeriodFrames) && AudioClock::RealClock::now() < give_up)
            std::this_thread::sleep_for(kPoll);
    }
}

void AudioEngine::Tick(std::unique_lock<std::mutex>& lock) {
    // Copies, so that streams may close while their packet is being moved.
    std::vector<std::shared_ptr<Slot>> running;
    std::map<const DeviceStateCell*, std::pair<std::shared_ptr<DeviceAudio>, std::vector<std::shared_ptr<Slot>>>> renders;
    for (const auto& slot : m_slots) {
        if (!slot->running || !slot->client) continue;
        auto copy = std::make_shared<Slot>(*slot);
        running.push_back(copy);
        if (slot->flow == AudioFlow::kRender) {
            auto& entry = renders[slot->device.get()];
            entry.first = WiringOf(slot->device.get());
            entry.second.push_back(copy);
        }
    }
    std::vector<std::pair<std::shared_ptr<DeviceAudio>, std::shared_ptr<Slot>>> captures;
    for (const auto& slot : running)
        if (slot->flow == AudioFlow::kCapture) captures.emplace_back(WiringOf(slot->device.get()), slot);
    const ULONGLONG position = m_tick * kPeriodFrames;
    const bool patient = m_clock.faster_than_real_time();
    lock.unlock();
    if (patient) WaitForReadyStreams(running);
    for (auto& [device, entry] : renders)
        if (entry.first) RenderDevice(*entry.first, entry.second, position);
    for (auto& [audio, slot] : captures)
        if (audio) CaptureInto(*audio, *slot, slot->device->Snapshot(), position);
    lock.lock();
    ++m_tick;
}

// Called with m_mutex held; null for a device of a world that went.
std::shared_ptr<AudioEngine::DeviceAudio> AudioEngine::WiringOf(const DeviceStateCell* device) {
    auto found = m_devices.find(device);
    return found == m_devices.end() ? nullptr : found->second;
}

void AudioEngine::RenderDevice(DeviceAudio& audio, const std::vector<std::shared_ptr<Slot>>& streams,
                               ULONGLONG position) {
    const size_t samples = size_t(kPeriodFrames) * kChannels;
    audio.mix.assign(samples, 0.0f);
    audio.packet.resize(samples);
    for (const auto& slot : streams) {
        std::fill(audio.packet.begin(), audio.packet.end(), 0.0f);
        const UINT32 given = std::min(slot->client->RenderPacket(audio.packet.data(), kPeriodFrames), kPeriodFrames);
        for (size_t i = 0; i < size_t(given) * kChannels; ++i) audio.mix[i] += audio.packet[i];
    }
    // The loudspeaker's own volume and mute shape what it plays.
    const DeviceState state = streams.front()->device->Snapshot();
    const float gain = state.wave_mute ? 0.0f : static_cast<float>(state.master_volume * state.wave_volume);
    if (gain != 1.0f)
        for (float& sample : audio.mix) sample *= gain;
    std::vector<std::shared_ptr<AudioSink>> sinks;
    {
        std::lock_guard wiring(audio.mutex);
        sinks = audio.sinks;
    }
    for (const auto& sink : sinks) sink->Play(position, audio.mix.data(), kPeriodFrames, kChannels);
}

void AudioEngine::CaptureInto(DeviceAudio& audio, Slot& slot, const DeviceState& state, ULONGLONG position) {
    if (state.mic_stalled) return;
    std::shared_ptr<AudioSource> source;
    {
        std::lock_guard wiring(audio.mutex);
        source = audio.source_override ? audio.source_override : audio.own_source;
        if (audio.loop) audio.loop->SetConnected(!state.loop_broken);
    }
    std::vector<float> packet(size_t(kPeriodFrames) * kChannels, kMutedGarbage);
    if (!state.mic_muted) {
        source->Fill(position, packet.data(), kPeriodFrames, kChannels);
        // The microphone's own mute and volume act before the converter.
        const float gain = state.mic_mute ? 0.0f : static_cast<float>(state.mic_volume);
        if (gain != 1.0f)
            for (float& sample : packet) sample *= gain;
    }
    // A client without room yet is offered the packet again: after an idle
    // spell of this thread the overdue periods come in a burst faster than
    // a client can wake, which a device keeping its own time never does.
    const auto give_up = AudioClock::RealClock::now() + kPatience;
    while (!slot.client->CapturePacket(position, packet.data(), kPeriodFrames, state.mic_muted)) {
        if (AudioClock::RealClock::now() >= give_up) return;  // overrun: the packet is lost
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace sim
