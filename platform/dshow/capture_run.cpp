#include "platform/dshow/capture_run.h"

namespace platform::dshow {
namespace {

// Larger pictures than this are not a camera's.
constexpr LONG kMaxSide = 8192;
constexpr LONG kMaxRate = 240;

}  // namespace

CaptureRun::~CaptureRun() { Stop(); }

HRESULT CaptureRun::SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) {
    if (lWidth <= 0 || lHeight <= 0 || lFramesPerSecond <= 0 || lWidth > kMaxSide || lHeight > kMaxSide ||
        lFramesPerSecond > kMaxRate)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) return VFW_E_WRONG_STATE;
    m_format = {lWidth, lHeight, lFramesPerSecond};
    return S_OK;
}

HRESULT CaptureRun::Run(IVideoSampleSink* pSink) {
    if (pSink == nullptr) return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) return S_FALSE;
    std::unique_ptr<platform::machine::VideoStream> stream;
    if (DWORD error = Device().OpenVideoStream(m_format, &stream)) return HRESULT_FROM_WIN32(error);
    if (!stream) return E_FAIL;
    // The thread gets the stream itself: a Stop that comes before the thread
    // first runs has already taken it out of m_stream.
    platform::machine::VideoStream* pStream = stream.get();
    m_stream = std::move(stream);
    m_thread = std::thread([pSink, pStream] { Stream(pSink, pStream); });
    return S_OK;
}

HRESULT CaptureRun::Stop() {
    std::thread thread;
    std::unique_ptr<platform::machine::VideoStream> stream;
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) return S_FALSE;
        m_stream->Stop();
        thread = std::move(m_thread);
        stream = std::move(m_stream);
    }
    thread.join();
    return S_OK;
}

// The stream belongs to the run until Stop has joined this thread.
void CaptureRun::Stream(IVideoSampleSink* sink, platform::machine::VideoStream* stream) {
    platform::machine::VideoFrame frame;
    for (;;) {
        const DWORD error = stream->NextFrame(&frame);
        if (error == ERROR_OPERATION_ABORTED) return;
        if (error != ERROR_SUCCESS) {
            sink->OnCaptureEnded(HRESULT_FROM_WIN32(error));
            return;
        }
        const VIDEO_SAMPLE sample{frame.format.width,   frame.format.height,
                                  frame.format.width * 4, frame.pixels.data(),
                                  frame.sequence,       static_cast<LONGLONG>(frame.time_100ns)};
        sink->OnSample(sample);
    }
}

}  // namespace platform::dshow
