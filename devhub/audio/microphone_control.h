// Reads and writes the volume (0 to 65535) and mute (0 or 1) of one audio
// input device and reports changes of both (event codes 3 and 4) to a sink,
// from a timer on a hidden window of the thread that first connected it.
// The microphone device-type manager holds one and is its only user; one
// thread at a time calls it.
#pragma once

#include <memory>
#include <string>

#include "devhub/audio/audio_types.h"

class IMicrophoneControl {
public:
    virtual ~IMicrophoneControl() = default;

    // Serves the device the record describes. E_FAIL for a null record;
    // otherwise 0, also when no mixer, control or endpoint was found.
    virtual LONG Connect(const AudioDeviceInfo* pInfo) = 0;
    // Stops observing and lets the device go; 0.
    virtual LONG Disconnect() = 0;
    virtual LONG SetEventSink(IAudioMediaStreamEvent* pSink) = 0;
    // AUDIO_CONTROL_VOLUME or AUDIO_CONTROL_MUTE. A value that cannot be read
    // is never reported: the read fails and *plValue stays as it was.
    virtual LONG GetValue(LONG lType, LONG* plValue) = 0;
    virtual LONG SetValue(LONG lType, LONG lValue) = 0;
    // 32768, 0, 65535, 1 for any type; 0.
    virtual LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) = 0;
    virtual LONG IsSupported(LONG lType, LONG* plSupported) = 0;
    virtual void GetDeviceName(std::u16string* pName) = 0;
    virtual void StartCapture() = 0;
    virtual void StopCapture() = 0;
};

// The endpoint control while the endpoint services exist, else the mixer one.
std::unique_ptr<IMicrophoneControl> CreateMicrophoneControl();

// Fills the range every control answers.
void FillVolumeRange(LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep);
