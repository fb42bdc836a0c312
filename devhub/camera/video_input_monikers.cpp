/*
 * Walks the system device enumerator's video input category and reads each device moniker's
 * property bag for "FriendlyName" and "DevicePath". It hands each device to the caller's function,
 * which can stop the walk. ParseUsbIds reads vendor and product numbers out of such a device path
 * on its own. ReadBagText and ParseHex are its local helpers.
 */
#include "devhub/camera/video_input_monikers.h"

#include "platform/com/com_runtime.h"

namespace {

// Yields empty text when the read fails or the value is not a non-null BSTR. VariantClear frees
// the BSTR once it has been copied into text.
wstring16 ReadBagText(IPropertyBag* pBag, const WCHAR* pszName) {
    VARIANT value;
    VariantInit(&value);
    wstring16 text;
    if (SUCCEEDED(pBag->Read(pszName, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr)
        text = value.bstrVal;
    VariantClear(&value);
    return text;
}

// Up to four hex digits at text[*pos]; false for none.
bool ParseHex(const wstring16& text, size_t* pPos, USHORT* pusValue) {
    unsigned value = 0;
    size_t digits = 0;
    // Accepts lowercase digits only, which is why ParseUsbIds lowers the path first. Stops at the
    // first non-hex character and leaves *pPos on it. Example: "046d&pid_" gives 0x046D with *pPos
    // on '&'. Five digits "12345" read as 0x1234, leaving *pPos on '5', so the following "&pid_"
    // comparison fails.
    for (; digits < 4 && *pPos < text.size(); ++digits, ++*pPos) {
        const char16_t c = text[*pPos];
        int nibble = -1;
        if (c >= u'0' && c <= u'9') nibble = c - u'0';
        if (c >= u'a' && c <= u'f') nibble = c - u'a' + 10;
        if (nibble < 0) break;
        value = value * 16 + static_cast<unsigned>(nibble);
    }
    *pusValue = static_cast<USHORT>(value);
    return digits > 0;
}

}  // namespace

bool ParseUsbIds(const wstring16& devicePath, USHORT* pusVendorId, USHORT* pusProductId) {
    const wstring16 lower = wstr_lower(devicePath);
    const wstring16 vendorTag = u"\\\\?\\usb#vid_";
    const wstring16 productTag = u"&pid_";
    if (lower.compare(0, vendorTag.size(), vendorTag) != 0) return false;
    size_t pos = vendorTag.size();
    if (!ParseHex(lower, &pos, pusVendorId)) return false;
    // pos never passes the end because ParseHex stops at text.size(), so this compare only ever
    // answers a mismatch for a short path.
    if (lower.compare(pos, productTag.size(), productTag) != 0) return false;
    pos += productTag.size();
    return ParseHex(lower, &pos, pusProductId);
}

HRESULT ForEachVideoInput(const std::function<bool(const VideoInputMoniker& device)>& fn) {
    ICreateDevEnum* pDevEnum = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(&pDevEnum));
    // A call that succeeds but yields no enumerator still fails, with E_FAIL.
    if (FAILED(hr) || pDevEnum == nullptr) return FAILED(hr) ? hr : E_FAIL;
    IEnumMoniker* pEnum = nullptr;
    hr = pDevEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &pEnum, 0);
    pDevEnum->Release();
    // An empty category comes back as S_FALSE with no enumerator, so it ends here as S_FALSE
    // rather than as a failure.
    if (hr != S_OK || pEnum == nullptr) return FAILED(hr) ? hr : S_FALSE;
    IMoniker* pMoniker = nullptr;
    while (pEnum->Next(1, &pMoniker, nullptr) == S_OK && pMoniker != nullptr) {
        // Name and path stay empty when the moniker has no property bag; fn still sees the device.
        VideoInputMoniker device{pMoniker, {}, {}};
        IPropertyBag* pBag = nullptr;
        if (SUCCEEDED(pMoniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&pBag))) &&
            pBag != nullptr) {
            device.friendlyName = ReadBagText(pBag, u"FriendlyName");
            device.devicePath = ReadBagText(pBag, u"DevicePath");
            pBag->Release();
        }
        // The moniker is released right after fn returns, so fn must AddRef it to keep it.
        const bool bDone = fn(device);
        pMoniker->Release();
        pMoniker = nullptr;
        if (bDone) break;
    }
    pEnum->Release();
    return S_OK;
}
