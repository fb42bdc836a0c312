// An open wave input device: the application's queue of buffers, filled at
// the device's pace from the machine's capture stream (interleaved float at
// the device's rate, mixed down and converted to the application's PCM).
// Platform-internal; the waveIn functions use it.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/machine/audio_machine.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_notifier.h"

namespace platform::wave {

class WaveInDevice final : public OpenDevice {
public:
    // Opens the machine's capture stream of the node (stopped).
    static MMRESULT Open(DWORD devinst, UINT number, const WAVEFORMATEX& format, const WaveNotifier& notifier,
                         std::shared_ptr<WaveInDevice>* device);
    ~WaveInDevice() override;

    UINT number() const { return m_number; }
    DWORD devinst() const { return m_devinst; }
    const WaveNotifier& notifier() const { return m_notifier; }
    void SetHandle(HANDLE handle);

    MMRESULT AddBuffer(WAVEHDR* header);
    MMRESULT Start();
    MMRESULT Stop();
    MMRESULT Reset();
    // WAVERR_STILLPLAYING while buffers are queued; else the stream ends.
    MMRESULT Close();
    bool IsQueued(const WAVEHDR* header);

private:
    class Capture;

    WaveInDevice(DWORD devinst, UINT number, const WaveNotifier& notifier);

    const DWORD m_devinst;
    const UINT m_number;
    const WaveNotifier m_notifier;
    std::mutex m_control;  // start, stop and close of the machine's stream
    std::shared_ptr<Capture> m_capture;
    std::unique_ptr<machine::AudioStream> m_stream;
};

}  // namespace platform::wave
