// The moniker of one video input device: its property bag, and its capture
// filter when bound.
#pragma once

#include "platform/com/com_object.h"
#include "platform/dshow/strmif.h"
#include "platform/dshow/video_input_devices.h"

namespace platform::dshow {

class DeviceMoniker final : public ComObject<IMoniker> {
public:
    explicit DeviceMoniker(VideoInputDevice device) : m_device(std::move(device)) {}

    HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) override;
    HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) override;

private:
    const VideoInputDevice m_device;
};

}  // namespace platform::dshow
