// Reading pictures from a capture filter. The framework's own way is a
// graph with pins; the stand-in's capture filters offer this interface
// instead: choose the format, run, and receive every picture on the filter's
// streaming thread until Stop.
#pragma once

#include "platform/com/unknwn.h"

// One picture, valid for the call only: 32-bit pixels (blue, green, red,
// unused), the top row first, stride bytes a row.
struct VIDEO_SAMPLE {
    LONG width;
    LONG height;
    LONG stride;
    const BYTE* pixels;
    ULONGLONG sequence;  // 1 for the first picture of a run
    LONGLONG time100ns;  // since the run started
};

// What a running capture filter calls, on its streaming thread. Not
// reference counted: the sink must stay valid from Run until Stop returns.
// The calls must not wait for the thread that calls Stop.
class IVideoSampleSink {
public:
    virtual void OnSample(const VIDEO_SAMPLE& sample) = 0;
    // The run ended by itself: the device is gone or failed (hr says which,
    // HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED) for a removal). No
    // sample follows.
    virtual void OnCaptureEnded(HRESULT hr) = 0;

protected:
    ~IVideoSampleSink() = default;
};

struct IVideoCapture : IUnknown {
    static constexpr IID kIID = {0x4C7A9E21, 0x3B5D, 0x4F08, {0x9A, 0x61, 0x2E, 0x8C, 0x17, 0xD4, 0x60, 0x3B}};

    // The format of the next run: E_INVALIDARG for sizes or rates that are
    // not positive (or too large), VFW_E_WRONG_STATE while running.
    virtual HRESULT SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) = 0;
    // Starts the streaming thread. S_OK; S_FALSE when already running;
    // HRESULT_FROM_WIN32(ERROR_BUSY) when another program holds the camera;
    // HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) for a format it cannot deliver;
    // HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED) when the device is gone.
    virtual HRESULT Run(IVideoSampleSink* pSink) = 0;
    // Ends the run and waits for the streaming thread; no sink call happens
    // after it returns. S_FALSE when not running. Not from the streaming
    // thread.
    virtual HRESULT Stop() = 0;

protected:
    ~IVideoCapture() = default;
};

inline constexpr IID IID_IVideoCapture = IVideoCapture::kIID;
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
