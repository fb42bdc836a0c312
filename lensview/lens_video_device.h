// An opened camera: the capture filter of its device, the pictures it
// streams to the attached previews, and _IVideoEvents raised through its
// connection point on the thread that opened it.
#pragma once

#include <mutex>
#include <vector>

#include "lensview/dispatch_stub.h"
#include "lensview/frame_source.h"
#include "lensview/lensview.h"
#include "lensview/live_objects.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/dshow/strmif.h"

namespace lensview {

class CLensVideoDevice final : public ComObject<DispatchStub<ILensVideoDevice>, IConnectionPointContainer, IFrameSource>,
                               private IVideoSampleSink {
public:
    // Takes the bound capture filter; null when it offers no pictures.
    static CLensVideoDevice* Create(ComPtr<IBaseFilter> filter);

    HRESULT SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) override;
    HRESULT GetFormat(LONG* plWidth, LONG* plHeight, LONG* plFramesPerSecond) override;
    HRESULT GetFrameCount(LONG* plFrames) override;
    HRESULT Stop() override;
    HRESULT Start() override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    void AddConsumer(FrameConsumer* consumer) override;
    void RemoveConsumer(FrameConsumer* consumer) override;

protected:
    void* QueryInterfaceMore(REFIID riid) override;

private:
    CLensVideoDevice(ComPtr<IBaseFilter> filter, ComPtr<IVideoCapture> capture);
    ~CLensVideoDevice() override;

    // The streaming thread's calls.
    void OnSample(const VIDEO_SAMPLE& sample) override;
    void OnCaptureEnded(HRESULT hr) override;
    // Posts event 1 to the opening thread.
    void RaiseLater(VideoEventCode code);

    LiveObject m_live;
    const ComPtr<IBaseFilter> m_filter;
    const ComPtr<IVideoCapture> m_capture;
    const ComPtr<ConnectionPoint> m_events;
    const DWORD m_thread;  // the opening thread, where events go
    std::mutex m_mutex;    // the format, the consumers, the count
    LONG m_width = 640, m_height = 360, m_rate = 30;
    std::vector<FrameConsumer*> m_consumers;
    LONG m_frames = 0;
    bool m_started_reported = false;
};

}  // namespace lensview
