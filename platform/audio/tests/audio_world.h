// Helpers for tests of the audio services on the simulated machine: a world
// from scenario lines, endpoints by name, and streams that record or play
// a number of frames.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audioclient.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/com/com_ptr.h"

namespace audiotest {

// Replaces the machine's world; fails the test on a malformed line.
void UseWorld(const std::string& scenario_lines);
// The machine's audio clock, times real time.
void SetAudioSpeed(double speed);
// A simulated device's live state switch (e.g. "mic", "stalled").
void RunSimCommand(const std::string& line);

ComPtr<IMMDeviceEnumerator> MakeEnumerator();
// The first endpoint of the flow in any state whose friendly name contains
// text; null when none.
ComPtr<IMMDevice> FindEndpoint(EDataFlow flow, const std::u16string& text);
std::u16string IdOf(IMMDevice& endpoint);
std::u16string FriendlyNameOf(IMMDevice& endpoint);

// An event-driven shared-mode stream on an endpoint in its mix format.
struct OpenStream {
    ComPtr<IAudioClient> client;
    HANDLE event = nullptr;
    WORD channels = 0;
    UINT32 buffer_frames = 0;
    ~OpenStream();
};
// Fails the test when the endpoint cannot stream.
void Open(IMMDevice& endpoint, REFERENCE_TIME buffer, OpenStream* stream);

// Reads packets until frames frames (first channel) have arrived, honouring
// the silent flag; gives up after timeout_ms of real time without a packet.
std::vector<float> Record(OpenStream& stream, size_t frames, int timeout_ms = 5000, DWORD* flags_seen = nullptr);
// Queues samples (one channel, copied to all) on a render stream as room
// appears, then waits until they have been played.
void Play(OpenStream& stream, const std::vector<float>& mono);

// Root mean square level of samples.
double Rms(const std::vector<float>& samples, size_t from = 0, size_t count = SIZE_MAX);

}  // namespace audiotest
