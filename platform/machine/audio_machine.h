// The audio side of the machine seam: the machine plays and records sound on
// its audio devices at their own pace, and the platform's audio endpoint
// services (platform/audio) stream through it. Which device nodes have audio
// endpoints the platform reads from the device tree (a node with a
// KSCATEGORY_AUDIO interface, and a KSCATEGORY_CAPTURE or KSCATEGORY_RENDER
// one for each direction); the machine only moves the samples.
#pragma once

#include <memory>

#include "platform/types/wintypes.h"

namespace platform::machine {

enum class AudioFlow { kRender, kCapture };

// Streams carry interleaved 32-bit float frames at the device's rate.
struct AudioStreamFormat {
    DWORD sample_rate = 48000;
    WORD channels = 2;
};

// The platform's end of one stream. The machine calls it on its audio
// thread, one packet per device period, never while holding a lock of its
// own, and possibly once more shortly after the stream was closed (the
// client must then ignore the call).
class AudioStreamClient {
public:
    virtual ~AudioStreamClient() = default;

    // Capture: one packet of frames recorded from frame position on, on the
    // device's clock (silent: the device flagged it as silence; the samples
    // are then meaningless). True when the client took it, or lost it
    // because it had not read in time (an overrun: the next one's position
    // shows the gap). False when the client has no room yet but may still
    // make some (a device that hands over several periods at once, having
    // fallen behind its clock): the machine offers it again for a little
    // while, and drops it if the client still has no room.
    virtual bool CapturePacket(ULONGLONG position, const float* samples, UINT32 frames, bool silent) = 0;
    // Render: fills up to frames frames that the device plays next and
    // returns how many it filled; the device plays silence for the rest.
    virtual UINT32 RenderPacket(float* samples, UINT32 frames) = 0;
    // Whether the next packet of frames would be taken (capture: room for
    // it; render: that many frames waiting). A machine running faster than
    // real time waits a little for this before it moves on.
    virtual bool ReadyForPacket(UINT32 frames) = 0;
    // The device has gone; no packet follows.
    virtual void DeviceLost() = 0;
};

// A stream the machine opened. Destroying it closes it.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED (the device has gone) or
    // ERROR_GEN_FAILURE (the device refuses to run).
    virtual DWORD Start() = 0;
    virtual void Stop() = 0;
};

// The controls an audio device's hardware offers: its microphone's volume
// and mute, a line input's volume, its loudspeaker's master volume and the
// volume and mute of what software plays into it (the wave output). The
// legacy mixer and the endpoint volume are two views of these same values.
enum class AudioControl { kMicrophoneVolume, kMicrophoneMute, kLineInVolume, kMasterVolume, kWaveVolume, kWaveMute };

// One control as the machine holds it: volumes 0.0 to 1.0, mutes 0 or 1.
struct AudioControlState {
    bool present = false;   // the device has this control (and is present)
    double value = 0.0;
    UINT32 steps = 65535;   // a volume's hardware resolution: the mixer shows 0..steps
    bool hardware = true;   // the device applies it itself (else software does)
};

class AudioMachine {
public:
    virtual ~AudioMachine() = default;

    // Whether the system offers the audio endpoint services; without them
    // the endpoint enumerator cannot be created, while the wave devices and
    // their mixers stay.
    virtual bool EndpointServices() { return true; }
    // A control of a present node with audio: absent (present false) for a
    // node or control the machine does not have.
    virtual AudioControlState ReadControl(DWORD devinst, AudioControl control) {
        (void)devinst;
        (void)control;
        return {};
    }
    // Sets a control (volumes are clamped to 0..1, mutes are 0 or 1):
    // ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND for a control the node lacks.
    // A write that changes the value is reported through
    // MachineEvents::AudioControlChanged before this returns.
    virtual DWORD WriteControl(DWORD devinst, AudioControl control, double value) {
        (void)devinst;
        (void)control;
        (void)value;
        return ERROR_FILE_NOT_FOUND;
    }

    // The shared-mode format of a node's audio in one direction.
    virtual AudioStreamFormat MixFormat(DWORD devinst, AudioFlow flow) = 0;
    // The device period in frames: how much one packet holds.
    virtual UINT32 PeriodFrames(DWORD devinst, AudioFlow flow) = 0;
    // Opens a stopped stream on a present node with audio in that direction:
    // ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND (no such audio, or not present).
    virtual DWORD OpenStream(DWORD devinst, AudioFlow flow, std::shared_ptr<AudioStreamClient> client,
                             std::unique_ptr<AudioStream>* stream) = 0;
};

}  // namespace platform::machine
