// The read-only property bag of a device moniker.
#pragma once

#include "platform/com/com_object.h"
#include "platform/dshow/strmif.h"
#include "platform/dshow/video_input_devices.h"

namespace platform::dshow {

// A read-only view of one VideoInputDevice. Read copies out its name or path, and Write always
// fails with E_FAIL.
class DevicePropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit DevicePropertyBag(VideoInputDevice device) : m_device(std::move(device)) {}

    HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;
    HRESULT Write(LPCOLESTR pszPropName, VARIANT* pVar) override;

private:
    // The bag's own copy, moved in by the constructor. No call changes it.
    const VideoInputDevice m_device;
};

}  // namespace platform::dshow
