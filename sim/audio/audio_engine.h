// The simulated machine's sound: one audio thread that ticks the device
// period on the audio clock and moves every running stream's packet, plus
// the wiring of each device (what its microphone hears, where its
// loudspeaker's sound goes). The speakerphone's loudspeaker feeds its own
// microphone through an acoustic loop; other devices record silence and
// play into nothing, so a test hears the beep only on the right endpoints.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/machine/audio_machine.h"
#include "sim/audio/acoustic_loop.h"
#include "sim/audio/audio_clock.h"
#include "sim/machine/device_models.h"
#include "sim/machine/device_state.h"

namespace sim {

class Machine;

class AudioEngine final : public platform::machine::AudioMachine {
public:
    static constexpr DWORD kSampleRate = 48000;
    static constexpr WORD kChannels = 2;
    static constexpr UINT32 kPeriodFrames = 480;  // 10 ms

    explicit AudioEngine(Machine& machine);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The machine seam.
    platform::machine::AudioStreamFormat MixFormat(DWORD devinst, platform::machine::AudioFlow flow) override;
    UINT32 PeriodFrames(DWORD devinst, platform::machine::AudioFlow flow) override;
    DWORD OpenStream(DWORD devinst, platform::machine::AudioFlow flow,
                     std::shared_ptr<platform::machine::AudioStreamClient> client,
                     std::unique_ptr<platform::machine::AudioStream>* stream) override;
    bool EndpointServices() override;
    platform::machine::AudioControlState ReadControl(DWORD devinst, platform::machine::AudioControl control) override;
    DWORD WriteControl(DWORD devinst, platform::machine::AudioControl control, double value) override;

    // A person's or a test's hand on a device's control (by its state): the
    // same as a write through the seam, also while the device is unplugged
    // (then nobody is told). False for a control the device lacks.
    bool SetControl(const std::shared_ptr<DeviceStateCell>& device, platform::machine::AudioControl control,
                    double value);

    // The clock's speed (audio seconds per real second). Any thread.
    void SetSpeed(double speed);
    double Speed();
    // Frames the clock has ticked so far.
    ULONGLONG Position();

    // Wiring of a device (by its state, which names it within a world):
    // what its microphone hears instead of its own (null: its own again),
    // and a tap on what its loudspeaker plays.
    void SetCaptureSource(const std::shared_ptr<DeviceStateCell>& device, std::shared_ptr<AudioSource> source);
    void AddRenderSink(const std::shared_ptr<DeviceStateCell>& device, std::shared_ptr<AudioSink> sink);

    // From the machine: the device's streams lose it (told on the audio
    // thread); all devices go when the world is replaced.
    void DeviceGone(const DeviceStateCell* device);
    void WorldReplaced();

private:
    struct Slot;
    class Stream;
    struct DeviceAudio;

    void Run();
    void WaitForWork(std::unique_lock<std::mutex>& lock);
    bool WaitUntilDue(std::unique_lock<std::mutex>& lock);
    void TellLostStreams(std::unique_lock<std::mutex>& lock);
    void WaitForReadyStreams(const std::vector<std::shared_ptr<Slot>>& running);
    void Tick(std::unique_lock<std::mutex>& lock);
    void RenderDevice(DeviceAudio& audio, const std::vector<std::shared_ptr<Slot>>& streams, ULONGLONG position);
    std::shared_ptr<DeviceAudio> WiringOf(const DeviceStateCell* device);
    void CaptureInto(DeviceAudio& audio, Slot& slot, const DeviceState& state, ULONGLONG position);
    DeviceAudio& AudioOf(const std::shared_ptr<DeviceStateCell>& device, DriverKind kind);
    DriverKind AudioKindOf(const std::shared_ptr<DeviceStateCell>& device);
    bool AnyRunning() const;
    // The device's node with audio in the current world (0: none).
    DWORD AudioNodeOf(const DeviceStateCell* device);
    void EnsureThread();

    Machine& m_machine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Slot>> m_slots;
    // Shared: a tick keeps using a device's wiring while a new world drops it.
    std::map<const DeviceStateCell*, std::shared_ptr<DeviceAudio>> m_devices;
    AudioClock m_clock;
    bool m_rebase = true;
    unsigned long long m_tick = 0;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace sim
