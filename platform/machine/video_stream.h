// Pictures from a video capture device, as a machine delivers them: the
// platform's capture filter opens a stream on a device channel and pulls one
// frame after the other on its streaming thread, the way a capture driver's
// pin is read.
#pragma once

#include <vector>

#include "platform/types/wintypes.h"

namespace platform::machine {

struct VideoFormat {
    LONG width = 0;
    LONG height = 0;
    LONG frames_per_second = 0;
};

// One picture: 32-bit pixels (blue, green, red, unused), the top row first,
// width * 4 bytes a row.
struct VideoFrame {
    VideoFormat format;
    ULONGLONG sequence = 0;       // 1 for the stream's first frame
    ULONGLONG time_100ns = 0;     // presentation time since the stream started
    std::vector<BYTE> pixels;     // reused from one frame to the next
};

class VideoStream {
public:
    virtual ~VideoStream() = default;

    // Waits until the next frame is due and writes it into *frame (resizing
    // its buffer only when the format needs it). ERROR_SUCCESS; or
    // ERROR_DEVICE_NOT_CONNECTED once the device has gone, or
    // ERROR_OPERATION_ABORTED after Stop(), for this call and every later
    // one. One thread reads a stream.
    virtual DWORD NextFrame(VideoFrame* frame) = 0;
    // Any thread: a waiting NextFrame returns at once. The stream stays
    // claimed until it is destroyed.
    virtual void Stop() = 0;
};

}  // namespace platform::machine
