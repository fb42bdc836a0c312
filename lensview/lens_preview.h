// The preview renderer: draws each picture of the attached camera into a
// rectangle of a window with the platform's drawing calls, on the camera's
// streaming thread; the newest picture simply replaces the one before.
#pragma once

#include <atomic>
#include <mutex>

#include "lensview/dispatch_stub.h"
#include "lensview/frame_source.h"
#include "lensview/lensview.h"
#include "lensview/live_objects.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

namespace lensview {

class CLensPreview final : public ComObject<DispatchStub<ILensPreview>>, private FrameConsumer {
public:
    CLensPreview() = default;

    HRESULT Attach(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, LONG lFlags, LONG lReserved,
                   ILensVideoDevice* pDevice) override;
    HRESULT Initialize() override;
    HRESULT SetOption(LONG lOption) override;

protected:
    void* QueryInterfaceMore(REFIID riid) override;

private:
    ~CLensPreview() override;
    void Detach();
    void OnFrame(const VIDEO_SAMPLE& sample) override;

    struct Placement {
        HWND hwnd = nullptr;
        RECT area{};
    };

    LiveObject m_live;
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_keep_aspect{false};
    ComPtr<IFrameSource> m_source;  // user-interface thread only
    std::mutex m_mutex;             // the placement, read by the streaming thread
    Placement m_placement;
};

}  // namespace lensview
