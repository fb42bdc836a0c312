/*
 * Reports the capture filters' class id, and opens a device path into a new CaptureFilter that is
 * returned as its IUnknown.
 */
#include "platform/dshow/capture_filter.h"

#include <new>

namespace platform::dshow {

HRESULT CaptureFilterBase::GetClassID(CLSID* pClassID) {
    if (pClassID == nullptr) return E_POINTER;
    *pClassID = CLSID_KsCaptureFilter;
    return S_OK;
}

HRESULT CaptureFilter::Open(const wstring16& path, IUnknown** filter) {
    if (filter == nullptr) return E_POINTER;
    *filter = nullptr;
    std::shared_ptr<CaptureDevice> device;
    // A nonzero Win32 error from the open is returned as an HRESULT, and *filter stays null.
    if (DWORD error = CaptureDevice::Open(path, &device)) return HRESULT_FROM_WIN32(error);
    auto* created = new (std::nothrow) CaptureFilter(std::move(device));
    if (created == nullptr) return E_OUTOFMEMORY;
    *filter = static_cast<CaptureFilterBase*>(created);
    return S_OK;
}

}  // namespace platform::dshow
