// IVideoCapture of a capture filter: the format of the next run, and the
// streaming thread that reads the driver's pictures and hands each to the
// sink.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dshow/capture_device.h"
#include "platform/dshow/video_capture.h"

namespace platform::dshow {

class CaptureRun : public IVideoCapture {
public:
    HRESULT SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) override;
    HRESULT Run(IVideoSampleSink* pSink) override;
    HRESULT Stop() override;

protected:
    virtual CaptureDevice& Device() = 0;
    // The filter stops its run before it goes.
    ~CaptureRun();

private:
    static void Stream(IVideoSampleSink* sink, platform::machine::VideoStream* stream);

    std::mutex m_mutex;  // the format and the run; never held by the streaming thread
    platform::machine::VideoFormat m_format{640, 480, 30};
    std::unique_ptr<platform::machine::VideoStream> m_stream;
    std::thread m_thread;
};

}  // namespace platform::dshow
