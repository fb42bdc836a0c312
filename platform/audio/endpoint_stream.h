// The audio client's end of one machine stream: the packets waiting to be
// read (capture) or the frames waiting to be played (render), the event to
// signal once per period, and the session to tell when the device goes.
// The machine's audio thread and the client's threads meet here, under one
// lock. Platform-internal.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/session_listeners.h"
#include "platform/machine/audio_machine.h"

namespace platform::audio {

class EndpointStream final : public machine::AudioStreamClient {
public:
    EndpointStream(machine::AudioFlow flow, WORD channels, UINT32 buffer_frames,
                   std::shared_ptr<SessionListeners> session);

    // The machine's side (its audio thread).
    bool CapturePacket(ULONGLONG position, const float* samples, UINT32 frames, bool silent) override;
    UINT32 RenderPacket(float* samples, UINT32 frames) override;
    bool ReadyForPacket(UINT32 frames) override;
    void DeviceLost() override;

    // The audio client's side (any thread).
    void SetEventHandle(HANDLE event);
    bool Lost();
    UINT32 Padding();
    void Reset();
    // From now on the machine's calls change nothing.
    void Close();

    // Capture service.
    HRESULT GetPacket(BYTE** data, UINT32* frames, DWORD* flags, UINT64* device_position, UINT64* qpc_position);
    HRESULT ReleasePacket(UINT32 frames);
    HRESULT NextPacketFrames(UINT32* frames);

    // Render service.
    HRESULT GetRenderBuffer(UINT32 frames, BYTE** data);
    HRESULT ReleaseRenderBuffer(UINT32 frames, DWORD flags);

private:
    struct Packet {
        std::vector<float> samples;
        UINT32 frames = 0;
        DWORD flags = 0;
        ULONGLONG position = 0;  // on the stream's clock
        ULONGLONG qpc = 0;
    };

    void Signal(HANDLE event);
    UINT32 QueuedCaptureFrames() const;

    const machine::AudioFlow m_flow;
    const WORD m_channels;
    const UINT32 m_buffer_frames;
    const std::shared_ptr<SessionListeners> m_session;
    std::mutex m_mutex;
    HANDLE m_event = nullptr;
    bool m_lost = false;
    bool m_closed = false;
    // Capture.
    std::deque<std::unique_ptr<Packet>> m_packets;
    bool m_packet_held = false;  // the front packet is out with the client
    bool m_started = false;
    ULONGLONG m_first_position = 0;
    ULONGLONG m_next_position = 0;
    bool m_gap = false;
    // Render.
    std::deque<float> m_queue;  // interleaved
    std::vector<float> m_staging;
    UINT32 m_staged_frames = 0;  // frames handed out by GetRenderBuffer, 0 when none
    bool m_staged = false;
};

}  // namespace platform::audio
