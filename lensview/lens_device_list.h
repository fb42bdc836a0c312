// The list of the machine's video capture devices, read through the media
// framework's system device enumerator when the list is made.
#pragma once

#include <vector>

#include "lensview/dispatch_stub.h"
#include "lensview/lensview.h"
#include "lensview/live_objects.h"
#include "platform/com/com_object.h"
#include "platform/types/wstr.h"

namespace lensview {

class CLensDeviceList final : public ComObject<DispatchStub<ILensDeviceList>> {
public:
    // Reads the devices. The calling thread must have joined an apartment.
    static HRESULT Create(REFIID riid, void** ppv);

    HRESULT GetCount(LONG* plCount) override;
    HRESULT GetItem(LONG lIndex, BSTR* pbstrName, BSTR* pbstrDevicePath, LONG* plReserved) override;
    HRESULT OpenDevice(BSTR bstrDevicePath, ILensVideoDevice** ppDevice) override;

protected:
    void* QueryInterfaceMore(REFIID riid) override;

private:
    struct Device {
        wstring16 name;
        wstring16 path;
    };

    CLensDeviceList() = default;
    HRESULT Read();

    LiveObject m_live;
    std::vector<Device> m_devices;
};

}  // namespace lensview
