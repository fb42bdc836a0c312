/*
 * Carries one stream's audio between the machine's audio thread and an audio client. On capture,
 * CapturePacket copies each period into a queued packet stamped with a position relative to the
 * first packet and a clock reading, and the client takes the front packet through a
 * GetPacket/ReleasePacket pair, one packet out at a time. On render, the client fills a zeroed
 * staging area from GetRenderBuffer, ReleaseRenderBuffer appends it to an interleaved queue, and
 * RenderPacket drains that queue. Every member that touches state takes m_mutex, and the event
 * handle is copied under it but signalled only after the lock is released.
 */
#include "platform/audio/endpoint_stream.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/audioclient.h"
#include "platform/sync/priority_inheritance.h"
#include "platform/sync/synch.h"

namespace platform::audio {
namespace {

// The default clock: steady time in nanoseconds divided by 100, so 1.5 s reads as 15,000,000.
ULONGLONG QpcNow() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

}  // namespace

// The buffer's duration is frames times 10,000,000 over the sample rate: 480 frames at 48,000 Hz
// give 100,000 units, or 10 ms. The max with 1 keeps a zero sample rate from dividing by zero.
EndpointStream::EndpointStream(machine::AudioFlow flow, machine::AudioStreamFormat format, UINT32 buffer_frames,
                               std::shared_ptr<SessionListeners> session, Clock clock)
    : m_flow(flow),
      m_channels(format.channels),
      m_buffer_frames(buffer_frames),
      m_buffer_duration(ULONGLONG(buffer_frames) * 10'000'000 / std::max<DWORD>(format.sample_rate, 1)),
      m_clock(clock ? std::move(clock) : Clock(&QpcNow)),
      m_session(std::move(session)) {
    // The client's capture thread may run in real time; the machine's audio
    // thread takes this lock too.
    sync::InheritPriority(m_mutex);
}

// The handle was copied under the lock, so SetEvent runs without m_mutex held; a null handle means
// no event is set.
void EndpointStream::Signal(HANDLE event) {
    // A handle the client has closed meanwhile just fails: handles are never reused.
    if (event) ::SetEvent(event);
}

// Includes the front packet even while the client holds it, because that packet stays queued until
// ReleasePacket pops it. The caller holds m_mutex.
UINT32 EndpointStream::QueuedCaptureFrames() const {
    UINT32 frames = 0;
    for (const auto& packet : m_packets) frames += packet->frames;
    return frames;
}

// With a 10 ms buffer (100,000 units), an oldest packet stamped 1,000,000 counts as overrun once
// the clock reaches 1,100,000. An empty queue counts as overrun, so a packet larger than the whole
// buffer is always dropped rather than offered again forever.
bool EndpointStream::OverrunLocked() const {
    return m_packets.empty() || m_clock() - m_packets.front()->qpc >= m_buffer_duration;
}

// Returns false only to refuse a packet the machine should offer again; true means it was queued
// or dropped.
bool EndpointStream::CapturePacket(ULONGLONG position, const float* samples, UINT32 frames, bool silent) {
    HANDLE event = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_lost) return true;  // nobody reads any more: taken and forgotten
        // The first packet, and the first one after Reset, sets the origin, so reported positions
        // count from zero.
        if (!m_started) {
            m_started = true;
            m_first_position = m_next_position = position;
        }
        // The new packet's frames are counted, so it must fit beside everything already queued.
        if (QueuedCaptureFrames() + frames > m_buffer_frames) {
            if (!OverrunLocked()) return false;
            // Records the drop so that the next accepted packet can be checked for a
            // discontinuity.
            m_gap = true;
            return true;  // not read in time: lost
        }
        auto packet = std::make_unique<Packet>();
        packet->samples.assign(samples, samples + size_t(frames) * m_channels);
        packet->frames = frames;
        // The discontinuity flag needs both a drop and a break in positions. If the last accepted
        // packet ended at 1440 and one was dropped, a packet offered again at 1440 carries no
        // flag, but one at 1920 does.
        packet->flags = (silent ? AUDCLNT_BUFFERFLAGS_SILENT : 0) |
                        (m_gap && position != m_next_position ? AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY : 0);
        packet->position = position - m_first_position;
        packet->qpc = m_clock();
        // Any accepted packet ends the gap, whether or not it carried the flag.
        m_gap = false;
        m_next_position = position + frames;
        m_packets.push_back(std::move(packet));
        event = m_event;
    }
    Signal(event);
    return true;
}

// Hands out at most the whole frames queued and returns that count; samples past it are left
// untouched. Frames are taken from the queue's front in the order they were committed.
UINT32 EndpointStream::RenderPacket(float* samples, UINT32 frames) {
    HANDLE event = nullptr;
    UINT32 given = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_lost) return 0;
        // A queue of 1,000 floats on 2 channels holds 500 frames, so a request for 480 gives 480,
        // and a request for 600 gives 500.
        given = std::min<UINT32>(frames, static_cast<UINT32>(m_queue.size() / m_channels));
        const size_t count = size_t(given) * m_channels;
        std::copy_n(m_queue.begin(), count, samples);
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
        event = m_event;
    }
    Signal(event);
    return given;
}

// Capture: whether the packet would fit. Render: whether that many frames are queued. A closed or
// lost stream answers true so the machine is never held back by it.
bool EndpointStream::ReadyForPacket(UINT32 frames) {
    std::lock_guard lock(m_mutex);
    if (m_closed || m_lost) return true;
    if (m_flow == machine::AudioFlow::kCapture) return QueuedCaptureFrames() + frames <= m_buffer_frames;
    return m_queue.size() / m_channels >= frames;
}

// Runs only once per stream, and not at all after Close. The session is told outside the lock.
void EndpointStream::DeviceLost() {
    HANDLE event = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_lost) return;
        m_lost = true;
        event = m_event;
    }
    // A client waiting for its event looks again and learns of the loss.
    Signal(event);
    m_session->Disconnected(DisconnectReasonDeviceRemoval);
}

void EndpointStream::SetEventHandle(HANDLE event) {
    std::lock_guard lock(m_mutex);
    m_event = event;
}

bool EndpointStream::Lost() {
    std::lock_guard lock(m_mutex);
    return m_lost;
}

// Capture counts queued frames, the held packet among them; render counts frames committed but not
// yet played.
UINT32 EndpointStream::Padding() {
    std::lock_guard lock(m_mutex);
    if (m_flow == machine::AudioFlow::kCapture) return QueuedCaptureFrames();
    return static_cast<UINT32>(m_queue.size() / m_channels);
}

// While a packet is out with the client, the whole capture queue is kept, so the pointer GetPacket
// gave stays valid. Clearing m_started makes the next captured packet restart positions at zero.
void EndpointStream::Reset() {
    std::lock_guard lock(m_mutex);
    if (!m_packet_held) m_packets.clear();
    m_queue.clear();
    m_started = false;
}

// Dropping the event means later calls signal nothing.
void EndpointStream::Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_event = nullptr;
}

// Packets are held through unique_ptr, so pushing onto the deque never moves the samples the
// returned pointer points into. That pointer stays valid until ReleasePacket pops the packet. Only
// one packet may be out at a time.
HRESULT EndpointStream::GetPacket(BYTE** data, UINT32* frames, DWORD* flags, UINT64* device_position,
                                  UINT64* qpc_position) {
    if (!data || !frames || !flags) return E_POINTER;
    *data = nullptr;
    *frames = 0;
    *flags = 0;
    std::lock_guard lock(m_mutex);
    if (m_lost) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (m_packet_held) return AUDCLNT_E_OUT_OF_ORDER;
    if (m_packets.empty()) return AUDCLNT_S_BUFFER_EMPTY;
    Packet& packet = *m_packets.front();
    m_packet_held = true;
    *data = reinterpret_cast<BYTE*>(packet.samples.data());
    *frames = packet.frames;
    *flags = packet.flags;
    if (device_position) *device_position = packet.position;
    if (qpc_position) *qpc_position = packet.qpc;
    return S_OK;
}

// Releasing 0 frames keeps the packet at the front, and the next GetPacket returns it again. Any
// other count must equal the packet's size, because a packet is consumed whole or not at all.
HRESULT EndpointStream::ReleasePacket(UINT32 frames) {
    std::lock_guard lock(m_mutex);
    if (m_lost) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!m_packet_held) return AUDCLNT_E_OUT_OF_ORDER;
    if (frames != 0 && frames != m_packets.front()->frames) return AUDCLNT_E_INVALID_SIZE;
    m_packet_held = false;
    if (frames != 0) m_packets.pop_front();
    return S_OK;
}

// Reports the front packet's size even while it is held, and 0 when the queue is empty.
HRESULT EndpointStream::NextPacketFrames(UINT32* frames) {
    if (!frames) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *frames = 0;
    if (m_lost) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!m_packets.empty()) *frames = m_packets.front()->frames;
    return S_OK;
}

// Room is the buffer size less the frames already queued. With 480 frames and 300 queued, up to
// 180 may be asked for, and 200 fails. A request for 0 succeeds without staging anything.
HRESULT EndpointStream::GetRenderBuffer(UINT32 frames, BYTE** data) {
    if (!data) return E_POINTER;
    *data = nullptr;
    std::lock_guard lock(m_mutex);
    if (m_lost) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (m_staged) return AUDCLNT_E_OUT_OF_ORDER;
    const UINT32 free_frames = m_buffer_frames - static_cast<UINT32>(m_queue.size() / m_channels);
    if (frames > free_frames) return AUDCLNT_E_BUFFER_TOO_LARGE;
    if (frames == 0) return S_OK;
    m_staging.assign(size_t(frames) * m_channels, 0.0f);
    m_staged_frames = frames;
    m_staged = true;
    *data = reinterpret_cast<BYTE*>(m_staging.data());
    return S_OK;
}

// Commits any count up to the staged frames, and the rest of the staging is discarded. With the
// silent flag, zeros are appended in place of what the client wrote. Releasing 0 with nothing
// staged is accepted.
HRESULT EndpointStream::ReleaseRenderBuffer(UINT32 frames, DWORD flags) {
    std::lock_guard lock(m_mutex);
    if (m_lost) return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!m_staged) return frames == 0 ? S_OK : AUDCLNT_E_OUT_OF_ORDER;
    if (frames > m_staged_frames) return AUDCLNT_E_INVALID_SIZE;
    const size_t count = size_t(frames) * m_channels;
    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) m_queue.insert(m_queue.end(), count, 0.0f);
    else m_queue.insert(m_queue.end(), m_staging.begin(), m_staging.begin() + static_cast<std::ptrdiff_t>(count));
    m_staged = false;
    m_staged_frames = 0;
    return S_OK;
}

}  // namespace platform::audio
