/*
 * Wraps an opened camera. Start passes the stored format to the capture filter and runs it with
 * this object as the sample sink. On the streaming thread, OnSample counts each picture and hands
 * it to each consumer while holding the mutex, which also guards the format and the started flag.
 * The first picture after a Start and the end of capture become events. These are posted to the
 * opening thread and raised there on the connection point's sinks.
 */
#include "lensview/lens_video_device.h"

#include <algorithm>
#include <new>

#include "platform/com/com_runtime.h"

namespace lensview {
namespace {

// Sinks without IDispatch are skipped; the single VT_UI4 argument carries the code, with no named
// arguments and no result kept.
void RaiseTo(IUnknown* sink, VideoEventCode code) {
    ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(IID_IDispatch, dispatch.PutVoid())) || !dispatch) return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UI4;
    argument.ulVal = code;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    dispatch->Invoke(kVideoEventDispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

}  // namespace

// Null when the filter lacks IVideoCapture or allocation fails.
CLensVideoDevice* CLensVideoDevice::Create(ComPtr<IBaseFilter> filter) {
    ComPtr<IVideoCapture> capture = filter.As<IVideoCapture>();
    if (!capture) return nullptr;
    return new (std::nothrow) CLensVideoDevice(std::move(filter), std::move(capture));
}

CLensVideoDevice::CLensVideoDevice(ComPtr<IBaseFilter> filter, ComPtr<IVideoCapture> capture)
    : m_filter(std::move(filter)),
      m_capture(std::move(capture)),
      m_events(ConnectionPoint::Create(DIID__IVideoEvents, this)),
      m_thread(GetCurrentThreadId()) {}

// Pictures end before the sinks are let go, so no event is raised by a
// camera that is going.
CLensVideoDevice::~CLensVideoDevice() {
    m_capture->Stop();
    m_events->Disconnect();
}

void* CLensVideoDevice::QueryInterfaceMore(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(static_cast<DispatchStub<ILensVideoDevice>*>(this)) : nullptr;
}

HRESULT CLensVideoDevice::SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) {
    if (lWidth <= 0 || lHeight <= 0 || lFramesPerSecond <= 0) return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    m_width = lWidth;
    m_height = lHeight;
    m_rate = lFramesPerSecond;
    return S_OK;
}

HRESULT CLensVideoDevice::GetFormat(LONG* plWidth, LONG* plHeight, LONG* plFramesPerSecond) {
    if (!plWidth || !plHeight || !plFramesPerSecond) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *plWidth = m_width;
    *plHeight = m_height;
    *plFramesPerSecond = m_rate;
    return S_OK;
}

HRESULT CLensVideoDevice::GetFrameCount(LONG* plFrames) {
    if (plFrames == nullptr) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *plFrames = m_frames;
    return S_OK;
}

HRESULT CLensVideoDevice::Start() {
    LONG width = 0, height = 0, rate = 0;
    // The format is read under the lock, and the flag is cleared so the first picture of this
    // Start raises the started event again.
    GetFormat(&width, &height, &rate);
    {
        std::lock_guard lock(m_mutex);
        m_started_reported = false;
    }
    // A format the filter refuses ends Start before any picture runs.
    if (HRESULT hr = m_capture->SetFormat(width, height, rate); FAILED(hr)) return hr;
    return m_capture->Run(this);
}

HRESULT CLensVideoDevice::Stop() { return m_capture->Stop(); }

HRESULT CLensVideoDevice::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (ppEnum == nullptr) return E_POINTER;
    *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT CLensVideoDevice::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (ppCP == nullptr) return E_POINTER;
    *ppCP = nullptr;
    // Only the _IVideoEvents connection point exists, and enumerating points is not offered.
    if (riid != DIID__IVideoEvents) return CONNECT_E_NOCONNECTION;
    *ppCP = ComPtr<IConnectionPoint>::Share(m_events.Get()).Detach();
    return S_OK;
}

void CLensVideoDevice::AddConsumer(FrameConsumer* consumer) {
    std::lock_guard lock(m_mutex);
    // Null and a second registration are ignored, so each consumer gets each picture once.
    if (consumer != nullptr && std::find(m_consumers.begin(), m_consumers.end(), consumer) == m_consumers.end())
        m_consumers.push_back(consumer);
}

void CLensVideoDevice::RemoveConsumer(FrameConsumer* consumer) {
    std::lock_guard lock(m_mutex);
    std::erase(m_consumers, consumer);
}

// The lock is held while the consumers draw, so RemoveConsumer waits for a
// drawing in progress; drawing never waits for anything of the caller's.
void CLensVideoDevice::OnSample(const VIDEO_SAMPLE& sample) {
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_frames;
        // The exchange returns the old value, so only the first picture since Start finds the flag
        // unset.
        first = !std::exchange(m_started_reported, true);
        for (FrameConsumer* consumer : m_consumers) consumer->OnFrame(sample);
    }
    // The event is raised after the lock is released and goes through a post, so sinks are called
    // on the opening thread rather than this one.
    if (first) RaiseLater(kVideoPictureStarted);
}

// The capture's result is not used: any end is reported as a lost device.
void CLensVideoDevice::OnCaptureEnded(HRESULT) { RaiseLater(kVideoDeviceLost); }

// The work holds the connection point, not the camera: if the post fails,
// dropping the work here must not end the camera on its own streaming thread.
void CLensVideoDevice::RaiseLater(VideoEventCode code) {
    ComPtr<ConnectionPoint> events = m_events;
    PostToApartment(m_thread, [events, code] { events->Raise([code](IUnknown* sink) { RaiseTo(sink, code); }); });
}

}  // namespace lensview
