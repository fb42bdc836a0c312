/*
 * Keeps a snapshot of the machine's video inputs. Create reads the system device enumerator's
 * video input category once, storing each device's friendly name and device path, and fails when
 * enumeration fails. GetCount and GetItem answer from that snapshot. OpenDevice enumerates again,
 * matches the path without regard to case and wraps the bound capture filter in a camera object.
 */
#include "lensview/lens_device_list.h"

#include <new>

#include "lensview/lens_video_device.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/strmif.h"

namespace lensview {
namespace {

// Yields an empty string when the read fails or the value is not a non-null string; the length
// comes from SysStringLen, and VariantClear frees the string that was read.
wstring16 ReadText(IPropertyBag& bag, const char16_t* name) {
    VARIANT value;
    VariantInit(&value);
    wstring16 text;
    if (SUCCEEDED(bag.Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr)
        text.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}

// The video input category's monikers, or null when there are none.
ComPtr<IEnumMoniker> VideoInputs(HRESULT* hr) {
    ComPtr<ICreateDevEnum> enumerator;
    *hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                           enumerator.PutVoid());
    if (FAILED(*hr) || !enumerator) return nullptr;
    ComPtr<IEnumMoniker> monikers;
    *hr = enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Put(), 0);
    // An empty category answers S_FALSE with no enumerator; the pointer is dropped and success
    // becomes S_OK, so no devices reads as an empty list rather than a failure.
    if (*hr != S_OK) monikers.Reset();
    *hr = SUCCEEDED(*hr) ? S_OK : *hr;
    return monikers;
}

// Null only when allocation fails; an empty string still yields an allocated empty string.
BSTR Copy(const wstring16& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

HRESULT CLensDeviceList::Create(REFIID riid, void** ppv) {
    auto list = ComPtr<CLensDeviceList>::Adopt(new (std::nothrow) CLensDeviceList);
    if (!list) return E_OUTOFMEMORY;
    // Listing happens before any interface is handed out, so a failed enumeration fails creation
    // and the list is released.
    if (HRESULT hr = list->Read(); FAILED(hr)) return hr;
    return list->QueryInterface(riid, ppv);
}

void* CLensDeviceList::QueryInterfaceMore(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

HRESULT CLensDeviceList::Read() {
    HRESULT hr = S_OK;
    ComPtr<IEnumMoniker> monikers = VideoInputs(&hr);
    if (FAILED(hr)) return hr;
    for (ComPtr<IMoniker> moniker; monikers && monikers->Next(1, moniker.Put(), nullptr) == S_OK && moniker;) {
        ComPtr<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.PutVoid())) || !bag) continue;
        Device device{ReadText(*bag.Get(), u"FriendlyName"), ReadText(*bag.Get(), u"DevicePath")};
        // Devices without a path are left out, since OpenDevice can find a device only by its
        // path.
        if (!device.path.empty()) m_devices.push_back(std::move(device));
    }
    return S_OK;
}

HRESULT CLensDeviceList::GetCount(LONG* plCount) {
    if (plCount == nullptr) return E_POINTER;
    *plCount = static_cast<LONG>(m_devices.size());
    return S_OK;
}

HRESULT CLensDeviceList::GetItem(LONG lIndex, BSTR* pbstrName, BSTR* pbstrDevicePath, LONG* plReserved) {
    if (pbstrName == nullptr || pbstrDevicePath == nullptr || plReserved == nullptr) return E_POINTER;
    *pbstrName = *pbstrDevicePath = nullptr;
    *plReserved = 0;
    // With two devices, indices 0 and 1 are valid and 2 gives E_INVALIDARG, with both outputs
    // already null.
    if (lIndex < 0 || static_cast<size_t>(lIndex) >= m_devices.size()) return E_INVALIDARG;
    const Device& device = m_devices[static_cast<size_t>(lIndex)];
    *pbstrName = Copy(device.name);
    *pbstrDevicePath = Copy(device.path);
    // If either copy failed, both are freed so the caller never receives one string alone.
    if (*pbstrName != nullptr && *pbstrDevicePath != nullptr) return S_OK;
    SysFreeString(*pbstrName);
    SysFreeString(*pbstrDevicePath);
    *pbstrName = *pbstrDevicePath = nullptr;
    return E_OUTOFMEMORY;
}

// The device is looked up again: the list may be older than the machine.
HRESULT CLensDeviceList::OpenDevice(BSTR bstrDevicePath, ILensVideoDevice** ppDevice) {
    if (ppDevice == nullptr) return E_POINTER;
    *ppDevice = nullptr;
    if (bstrDevicePath == nullptr || *bstrDevicePath == 0) return E_INVALIDARG;
    const wstring16 wanted(bstrDevicePath, wstr_len(bstrDevicePath));
    HRESULT hr = S_OK;
    ComPtr<IEnumMoniker> monikers = VideoInputs(&hr);
    for (ComPtr<IMoniker> moniker; monikers && monikers->Next(1, moniker.Put(), nullptr) == S_OK && moniker;) {
        ComPtr<IPropertyBag> bag;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.PutVoid())) || !bag) continue;
        if (!wstr_iequal(ReadText(*bag.Get(), u"DevicePath"), wanted)) continue;
        ComPtr<IBaseFilter> filter;
        hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.PutVoid());
        // A bind that succeeds without returning a filter is reported as E_FAIL.
        if (FAILED(hr) || !filter) return FAILED(hr) ? hr : E_FAIL;
        CLensVideoDevice* device = CLensVideoDevice::Create(std::move(filter));
        // Null comes back when the filter has no capture interface or memory runs out; both are
        // reported as E_NOINTERFACE.
        if (device == nullptr) return E_NOINTERFACE;
        *ppDevice = device;
        return S_OK;
    }
    // hr still holds the enumeration's result, since every bind returns above; an absent device,
    // even with no inputs at all, is reported as file-not-found.
    return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

}  // namespace lensview
