/*
 * Serves IAudioEndpointVolume over two machine controls of one device instance, chosen by the
 * endpoint's flow. Each object owns a shared VolumeState that holds its callbacks. The first
 * registration on a state adds it weakly to a process-wide registry, and the first one in the
 * process also installs a single machine observer. Each report walks the live states, and each
 * state filters by device and control, copies its callbacks under its own lock and calls them
 * outside any lock with freshly read values. A write sets a thread-local context around
 * WriteControl, so a report the write triggers on the same thread carries the writer's GUID.
 */
#include "platform/audio/endpoint_volume.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/audioclient.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/machine/audio_control_observers.h"
#include "platform/machine/machine_backend.h"

namespace platform::audio {
namespace {

using machine::AudioControl;

// The context of the write this thread is making, told to the callbacks the
// machine's report reaches while the write is under way.
thread_local const GUID* t_writing_context = nullptr;

// Without an audio machine this yields a default-constructed state.
machine::AudioControlState ReadOf(DWORD devinst, AudioControl control) {
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    return audio ? audio->ReadControl(devinst, control) : machine::AudioControlState{};
}

// An endpoint volume's controls and callbacks. The registry that the
// machine's reports walk holds it weakly, so a volume can go while a report
// is under way.
struct VolumeState {
    VolumeState(DWORD devinst, AudioControl volume, AudioControl mute) : devinst(devinst), volume(volume), mute(mute) {}

    // The values sent are read again from the machine when the notification goes out, not taken
    // from the report. The callbacks are copied so that they run without the state's lock, letting
    // a callback register another without deadlock.
    void Changed(DWORD changed_devinst, AudioControl control) {
        if (changed_devinst != devinst || (control != volume && control != mute)) return;
        std::vector<ComPtr<IAudioEndpointVolumeCallback>> copies;
        {
            std::lock_guard lock(mutex);
            copies = callbacks;
        }
        if (copies.empty()) return;
        AUDIO_VOLUME_NOTIFICATION_DATA data{};
        // The context is set only when the report arrives on a thread that is inside Write.
        // Reports from elsewhere carry GUID_NULL.
        data.guidEventContext = t_writing_context ? *t_writing_context : GUID_NULL;
        data.bMuted = ReadOf(devinst, mute).value != 0.0;
        data.fMasterVolume = static_cast<float>(ReadOf(devinst, volume).value);
        // One channel is exposed, and its volume is the master level.
        data.nChannels = 1;
        data.afChannelVolumes[0] = data.fMasterVolume;
        for (const auto& callback : copies) callback->OnNotify(&data);
    }

    const DWORD devinst;
    const AudioControl volume;
    const AudioControl mute;
    std::mutex mutex;
    std::vector<ComPtr<IAudioEndpointVolumeCallback>> callbacks;
};

// A cookie of 0 means the machine observer has not been added yet; the value is used only as that
// marker.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<VolumeState>> volumes;
    int cookie = 0;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // observers may report until the process ends
    return *registry;
}

// Expired entries are pruned on every report. The survivors are locked into strong references so
// that each state outlives this walk even if its volume object is released meanwhile. Changed runs
// after the registry's lock is dropped.
void Report(DWORD devinst, AudioControl control) {
    std::vector<std::shared_ptr<VolumeState>> volumes;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        std::erase_if(registry.volumes, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : registry.volumes)
            if (auto volume = weak.lock()) volumes.push_back(std::move(volume));
    }
    for (const auto& volume : volumes) volume->Changed(devinst, control);
}

// The observer is added once per process, on the first Watch of any state.
void Watch(const std::shared_ptr<VolumeState>& state) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.cookie == 0) registry.cookie = machine::AddAudioControlObserver(Report);
    registry.volumes.push_back(state);
}

class EndpointVolume final : public ComObject<IAudioEndpointVolume> {
public:
    // Capture endpoints use the microphone's volume and mute; render endpoints use the master
    // volume and the wave mute.
    explicit EndpointVolume(const EndpointRecord& endpoint)
        : m_state(std::make_shared<VolumeState>(
              endpoint.devinst,
              endpoint.flow == AudioFlow::kCapture ? AudioControl::kMicrophoneVolume : AudioControl::kMasterVolume,
              endpoint.flow == AudioFlow::kCapture ? AudioControl::kMicrophoneMute : AudioControl::kWaveMute)) {}

    // m_watched keeps a state from entering the registry twice, even when all callbacks are
    // unregistered and new ones arrive later. Watch runs outside the state's lock. Registering the
    // same pointer twice stores it twice, and it is notified twice per change.
    HRESULT RegisterControlChangeNotify(IAudioEndpointVolumeCallback* pNotify) override {
        if (!pNotify) return E_POINTER;
        bool first = false;
        {
            std::lock_guard lock(m_state->mutex);
            first = m_state->callbacks.empty() && !m_watched;
            m_watched = true;
            m_state->callbacks.push_back(ComPtr<IAudioEndpointVolumeCallback>::Share(pNotify));
        }
        if (first) Watch(m_state);
        return S_OK;
    }

    // Removes one stored reference per call, the first match, so a callback registered twice needs
    // two calls.
    HRESULT UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* pNotify) override {
        if (!pNotify) return E_POINTER;
        ComPtr<IAudioEndpointVolumeCallback> released;  // let go outside the lock
        std::lock_guard lock(m_state->mutex);
        auto& callbacks = m_state->callbacks;
        auto found = std::find_if(callbacks.begin(), callbacks.end(),
                                  [&](const auto& callback) { return callback.Get() == pNotify; });
        if (found == callbacks.end()) return E_INVALIDARG;
        released = std::move(*found);
        callbacks.erase(found);
        return S_OK;
    }

    HRESULT GetChannelCount(UINT* pnChannelCount) override {
        if (!pnChannelCount) return E_POINTER;
        *pnChannelCount = 1;
        return S_OK;
    }

    // The negated range test also rejects NaN, since every comparison with NaN is false.
    HRESULT SetMasterVolumeLevelScalar(float fLevel, const GUID* pguidEventContext) override {
        if (!(fLevel >= 0.0f && fLevel <= 1.0f)) return E_INVALIDARG;
        return Write(m_state->volume, fLevel, pguidEventContext);
    }

    HRESULT GetMasterVolumeLevelScalar(float* pfLevel) override {
        if (!pfLevel) return E_POINTER;
        const machine::AudioControlState state = ReadOf(m_state->devinst, m_state->volume);
        if (!state.present) return AUDCLNT_E_DEVICE_INVALIDATED;
        *pfLevel = static_cast<float>(state.value);
        return S_OK;
    }

    // Mute is written as 1.0 or 0.0, and GetMute reads any nonzero value as muted.
    HRESULT SetMute(BOOL bMute, const GUID* pguidEventContext) override {
        return Write(m_state->mute, bMute ? 1.0 : 0.0, pguidEventContext);
    }

    HRESULT GetMute(BOOL* pbMute) override {
        if (!pbMute) return E_POINTER;
        const machine::AudioControlState state = ReadOf(m_state->devinst, m_state->mute);
        if (!state.present) return AUDCLNT_E_DEVICE_INVALIDATED;
        *pbMute = state.value != 0.0 ? TRUE : FALSE;
        return S_OK;
    }

    // The device counts as gone only when neither control is present. A control counts as hardware
    // support only when it is present and marked hardware.
    HRESULT QueryHardwareSupport(DWORD* pdwHardwareSupportMask) override {
        if (!pdwHardwareSupportMask) return E_POINTER;
        const machine::AudioControlState volume = ReadOf(m_state->devinst, m_state->volume);
        const machine::AudioControlState mute = ReadOf(m_state->devinst, m_state->mute);
        if (!volume.present && !mute.present) return AUDCLNT_E_DEVICE_INVALIDATED;
        *pdwHardwareSupportMask = (volume.present && volume.hardware ? ENDPOINT_HARDWARE_SUPPORT_VOLUME : 0) |
                                  (mute.present && mute.hardware ? ENDPOINT_HARDWARE_SUPPORT_MUTE : 0);
        return S_OK;
    }

private:
    // The outer context is saved and restored, so a write made from inside a callback during
    // another write leaves the outer one's context in place. Any failure, including a missing
    // audio machine, maps to AUDCLNT_E_DEVICE_INVALIDATED.
    HRESULT Write(AudioControl control, double value, const GUID* context) {
        machine::AudioMachine* audio = machine::CurrentMachine().Audio();
        const GUID* outer = t_writing_context;
        t_writing_context = context;
        const DWORD error = audio ? audio->WriteControl(m_state->devinst, control, value) : ERROR_FILE_NOT_FOUND;
        t_writing_context = outer;
        return error == ERROR_SUCCESS ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
    }

    const std::shared_ptr<VolumeState> m_state;
    bool m_watched = false;  // guarded by the state's mutex
};

}  // namespace

// The object is handed out through its IAudioEndpointVolume pointer.
HRESULT MakeEndpointVolume(const EndpointRecord& endpoint, void** ppv) {
    auto* volume = new (std::nothrow) EndpointVolume(endpoint);
    if (!volume) return E_OUTOFMEMORY;
    *ppv = static_cast<IAudioEndpointVolume*>(volume);
    return S_OK;
}

}  // namespace platform::audio
