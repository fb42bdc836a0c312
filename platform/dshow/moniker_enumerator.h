// An enumerator over the monikers of the devices found when it was made.
#pragma once

#include <vector>

#include "platform/com/com_object.h"
#include "platform/dshow/strmif.h"
#include "platform/dshow/video_input_devices.h"

namespace platform::dshow {

class MonikerEnumerator final : public ComObject<IEnumMoniker> {
public:
    explicit MonikerEnumerator(std::vector<VideoInputDevice> devices, size_t next = 0)
        : m_devices(std::move(devices)), m_next(next) {}

    HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMoniker** ppenum) override;

private:
    const std::vector<VideoInputDevice> m_devices;
    size_t m_next;
};

}  // namespace platform::dshow
