/*
 * Binds a capture device's moniker. Binding to an object opens the device path into a capture
 * filter and queries it for the requested interface. Binding to storage returns a
 * DevicePropertyBag built from the device record.
 */
#include "platform/dshow/device_moniker.h"

#include "platform/com/com_ptr.h"
#include "platform/dshow/capture_filter.h"
#include "platform/dshow/device_property_bag.h"

namespace platform::dshow {

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) {
    if (ppvResult == nullptr) return E_POINTER;
    *ppvResult = nullptr;
    ComPtr<IUnknown> filter;
    // Each bind opens the device anew, and a failing open's HRESULT is returned unchanged.
    if (HRESULT hr = CaptureFilter::Open(m_device.path, filter.Put()); FAILED(hr)) return hr;
    return filter->QueryInterface(riidResult, ppvResult);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) {
    if (ppvObj == nullptr) return E_POINTER;
    *ppvObj = nullptr;
    // With nothrow, a failed allocation gives null, which is reported as E_OUTOFMEMORY.
    auto bag = ComPtr<DevicePropertyBag>::Adopt(new (std::nothrow) DevicePropertyBag(m_device));
    if (!bag) return E_OUTOFMEMORY;
    return bag->QueryInterface(riid, ppvObj);
}

}  // namespace platform::dshow
