// An open device: what a handle from CreateFileW on an interface path reaches
// in the machine. Requests go to the driver the open reached, also after the
// device has gone (they then fail with ERROR_DEVICE_NOT_CONNECTED).
#pragma once

#include <memory>

#include "platform/machine/video_stream.h"
#include "platform/types/wintypes.h"

namespace platform::machine {

class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;

    // One device I/O control request. Returns ERROR_SUCCESS or the error;
    // *returned is the byte count of the reply (or the size needed). Callable
    // from any thread; the buffers are the caller's for the call only.
    virtual DWORD IoControl(DWORD code, const void* input, DWORD input_size, void* output, DWORD output_size,
                            DWORD* returned) = 0;

    // False once the device has gone; it never comes back to this channel
    // (a device plugged in again is opened anew).
    virtual bool Connected() const = 0;

    // Starts pictures from a video capture device in the format asked.
    // ERROR_SUCCESS with the stream; ERROR_NOT_SUPPORTED for a device without
    // pictures or a format it cannot deliver; ERROR_BUSY while another
    // program (or another stream) holds the camera; ERROR_DEVICE_NOT_CONNECTED
    // once it has gone.
    virtual DWORD OpenVideoStream(const VideoFormat& format, std::unique_ptr<VideoStream>* stream) {
        (void)format;
        if (stream) stream->reset();
        return ERROR_NOT_SUPPORTED;
    }
};

}  // namespace platform::machine
