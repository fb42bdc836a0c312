// Inside the component: how a preview receives a camera's pictures. The
// preview asks the camera it is given for this interface, so only cameras
// of this component can be attached.
#pragma once

#include "platform/com/unknwn.h"
#include "platform/dshow/video_capture.h"

namespace lensview {

// Receives pictures on the camera's streaming thread.
class FrameConsumer {
public:
    virtual void OnFrame(const VIDEO_SAMPLE& sample) = 0;

protected:
    ~FrameConsumer() = default;
};

struct IFrameSource : IUnknown {
    static constexpr IID kIID = {0x1B9F6C30, 0x52E4, 0x4D7A, {0x8C, 0x0F, 0x61, 0xA2, 0xD3, 0x94, 0x7E, 0x25}};

    // The consumer gets every picture until it is removed; RemoveConsumer
    // returns only once no call to it is running. Not from the consumer.
    virtual void AddConsumer(FrameConsumer* consumer) = 0;
    virtual void RemoveConsumer(FrameConsumer* consumer) = 0;

protected:
    ~IFrameSource() = default;
};

}  // namespace lensview
