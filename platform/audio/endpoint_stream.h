// The audio client's end of one machine stream: the packets waiting to be
// read (capture) or the frames waiting to be played (render), the event to
// signal once per period, and the session to tell when the device goes.
// The machine's audio thread and the client's threads meet here, under one
// lock. Platform-internal.
//
// A capture packet is lost, as in a real engine, when the client has left
// the oldest packet unread for as long as the buffer lasts; the next packet
// then carries the discontinuity flag. A packet that finds the buffer full
// while the oldest one is still within that time is refused instead: a
// device thread that fell behind its clock and hands over several periods
// at once offers it again, and the client, woken by the first of them, is
// not blamed for the device's burst.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/session_listeners.h"
#include "platform/machine/audio_machine.h"

namespace platform::audio {

class EndpointStream final : public machine::AudioStreamClient {
public:
    // Steady time in 100-nanosecond units; tests may bring their own.
    using Clock = std::function<ULONGLONG()>;

    EndpointStream(machine::AudioFlow flow, machine::AudioStreamFormat format, UINT32 buffer_frames,
                   std::shared_ptr<SessionListeners> session, Clock clock = {});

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
    // With the buffer full: whether its oldest packet has waited as long as
    // the buffer lasts, so that a new one is lost rather than offered again.
    bool OverrunLocked() const;

    const machine::AudioFlow m_flow;
    const WORD m_channels;
    const UINT32 m_buffer_frames;
    const ULONGLONG m_buffer_duration;  // 100-nanosecond units
    const Clock m_clock;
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
