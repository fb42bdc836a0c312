// An open wave output device: the application's queue of buffers, played at
// the device's pace into the machine's render stream (each sample held for
// as many device frames as the rates differ, copied to every channel the
// device has). The stream runs from open to close and plays silence while
// nothing is queued. Platform-internal; the waveOut functions use it.
#pragma once

#include <memory>
#include <mutex>

#include "platform/machine/audio_machine.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_notifier.h"

namespace platform::wave {

class WaveOutDevice final : public OpenDevice {
public:
    // Opens and starts the machine's render stream of the node.
    static MMRESULT Open(DWORD devinst, UINT number, const WAVEFORMATEX& format, const WaveNotifier& notifier,
                         std::shared_ptr<WaveOutDevice>* device);
    ~WaveOutDevice() override;

    UINT number() const { return m_number; }
    DWORD devinst() const { return m_devinst; }
    const WaveNotifier& notifier() const { return m_notifier; }
    void SetHandle(HANDLE handle);

    MMRESULT Write(WAVEHDR* header);
    MMRESULT Reset();
    MMRESULT Close();
    bool IsQueued(const WAVEHDR* header);

private:
    class Render;

    WaveOutDevice(DWORD devinst, UINT number, const WaveNotifier& notifier);

    const DWORD m_devinst;
    const UINT m_number;
    const WaveNotifier m_notifier;
    std::mutex m_control;
    std::shared_ptr<Render> m_render;
    std::unique_ptr<machine::AudioStream> m_stream;
};

}  // namespace platform::wave
