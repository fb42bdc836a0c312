// The pipeline's audio renderer: plays a WAVE file's samples into one render
// endpoint's stream, on a thread of its own that the endpoint's event paces.
// Platform-internal: the media session owns it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/audioclient.h"
#include "platform/com/com_ptr.h"
#include "platform/mf/sample_converter.h"

namespace platform::mf {

// What the audio renderer's activation object makes: it names the endpoint.
struct IAudioRendererTarget : IUnknown {
    static constexpr IID kIID = {0x3C4D5E6F, 0x1A2B, 0x4C5D, {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}};
    // Empty: the default render endpoint.
    virtual std::u16string EndpointId() = 0;

protected:
    ~IAudioRendererTarget() = default;
};

class AudioRenderer {
public:
    using EndHandler = std::function<void()>;
    using ErrorHandler = std::function<void(HRESULT)>;

    // Opens the endpoint for the file's samples. Call on a thread in the
    // component runtime (the pipeline's worker is).
    static HRESULT Open(const std::u16string& endpoint_id, std::shared_ptr<const WaveFile> wave,
                        std::unique_ptr<AudioRenderer>* renderer);
    ~AudioRenderer();
    AudioRenderer(const AudioRenderer&) = delete;
    AudioRenderer& operator=(const AudioRenderer&) = delete;

    // Plays from the current position. Once everything has been heard,
    // ended() runs on the renderer's thread; a failure of the endpoint
    // (its device went away) calls failed(status) there instead.
    HRESULT Start(EndHandler ended, ErrorHandler failed);
    // Stops playing and keeps the position.
    void Pause();
    // Stops playing and goes back to the start (or a position, in frames of
    // the endpoint's rate).
    void Stop();
    void Seek(ULONGLONG frame);

private:
    AudioRenderer(std::shared_ptr<const WaveFile> wave, ComPtr<IAudioClient> client,
                  ComPtr<IAudioRenderClient> render, HANDLE event, const WAVEFORMATEX& mix, UINT32 buffer_frames);
    void Play(EndHandler ended, ErrorHandler failed);
    HRESULT Fill();
    void Join();

    std::shared_ptr<const WaveFile> m_wave;
    SampleConverter m_converter;
    ComPtr<IAudioClient> m_client;
    ComPtr<IAudioRenderClient> m_render;
    HANDLE m_event;       // signalled by the endpoint once per period
    HANDLE m_stop_event;  // ends the playing thread
    const UINT32 m_buffer_frames;
    std::atomic<ULONGLONG> m_position{0};  // next frame to queue, at the endpoint's rate
    std::thread m_thread;
};

}  // namespace platform::mf
