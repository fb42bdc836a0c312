// The capture filter of a video input device, as binding its moniker makes
// it: IBaseFilter, the camera and image controls, raw requests and the
// topology of the driver, property pages and the picture run, all over one
// open driver. Further control interfaces join as parts of their own
// (class XPart : public IAMSomething, with a Device() of its own) listed
// in the ComObject below.
#pragma once

#include <memory>

#include "platform/com/com_object.h"
#include "platform/dshow/capture_device.h"
#include "platform/dshow/capture_run.h"
#include "platform/dshow/ks_camera_control.h"
#include "platform/dshow/ks_control_part.h"
#include "platform/dshow/ks_video_proc_amp.h"
#include "platform/dshow/property_pages_part.h"
#include "platform/dshow/strmif.h"

namespace platform::dshow {

class CaptureFilterBase : public IBaseFilter {
public:
    HRESULT GetClassID(CLSID* pClassID) override;

protected:
    ~CaptureFilterBase() = default;
};

class CaptureFilter final : public ComObject<CaptureFilterBase, KsCameraControl, KsVideoProcAmp, KsControlPart,
                                             KsTopologyPart, PropertyPagesPart, CaptureRun> {
public:
    // Opens the device: S_OK with the filter's IUnknown in *filter, or the
    // platform error of the open as an HRESULT.
    static HRESULT Open(const wstring16& path, IUnknown** filter);

private:
    explicit CaptureFilter(std::shared_ptr<CaptureDevice> device) : m_device(std::move(device)) {}
    // The run ends before the driver is closed.
    ~CaptureFilter() override { Stop(); }
    CaptureDevice& Device() override { return *m_device; }

    std::shared_ptr<CaptureDevice> m_device;
};

// The class identifier the capture filters report.
inline constexpr CLSID CLSID_KsCaptureFilter = {0x17CCA71B, 0xECD7, 0x11D0, {0xB9, 0x08, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

}  // namespace platform::dshow
