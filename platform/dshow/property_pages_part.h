// ISpecifyPropertyPages of a capture filter: the framework's pages for the
// camera and image controls, and the pages the maker's installer lists for
// the driver's own property sets (HKLM "Software\Orvane\Pellora\ppagedbase":
// value name a set's braced text, data its page's class identifier), each
// only when the driver offers that set.
#pragma once

#include "platform/com/ocidl.h"
#include "platform/dshow/capture_device.h"

namespace platform::dshow {

// The framework's own pages.
inline constexpr CLSID CLSID_VideoProcAmpPropertyPage = {0x71F96464, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr CLSID CLSID_CameraControlPropertyPage = {0x71F96465, 0x78F3, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

class PropertyPagesPart : public ISpecifyPropertyPages {
public:
    HRESULT GetPages(CAUUID* pPages) override;

protected:
    virtual CaptureDevice& Device() = 0;
    ~PropertyPagesPart() = default;

private:
    bool Offers(const GUID& set);
};

}  // namespace platform::dshow
