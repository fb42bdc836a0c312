/*
 * Reads facts about the legacy wave devices for the audio managers. It gets counts, the driver's
 * interface path and function instance ID through wave driver messages, the product name from the
 * device caps, and vendor and product IDs parsed from the path. GetWaveDeviceByIndex fills an
 * AudioDeviceInfo from these, naming the device after the active endpoint whose ID equals the
 * function instance ID, or else after the caps product name. FindWaveIndexByPath maps a path back
 * to an index. The string queries return empty on any failure.
 */
#include "devhub/audio/wave_device_enumeration.h"

#include <algorithm>
#include <vector>

#include "platform/audio/mmdeviceapi.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/types/wstr.h"
#include "platform/wave/mmsystem.h"

namespace {

// Driver strings longer than this are not taken: the size query is outside
// input and must not make us allocate without bound.
constexpr ULONG kMaxDriverStringBytes = 64 * 1024;

MMRESULT Message(WaveFlow flow, LONG lIndex, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) {
    // The wave message functions take a device index in place of a handle, so the index is cast to
    // the handle type.
    const auto number = static_cast<UINT_PTR>(lIndex);
    return flow == WaveFlow::kInput ? waveInMessage(reinterpret_cast<HWAVEIN>(number), uMsg, dw1, dw2)
                                    : waveOutMessage(reinterpret_cast<HWAVEOUT>(number), uMsg, dw1, dw2);
}

std::u16string QueryString(WaveFlow flow, LONG lIndex, UINT uSizeMsg, UINT uStringMsg) {
    if (lIndex < 0) return {};
    ULONG ulBytes = 0;
    // Two steps: the size message reports the byte count, then the string message fills a buffer
    // of that size.
    if (Message(flow, lIndex, uSizeMsg, reinterpret_cast<DWORD_PTR>(&ulBytes), 0) != MMSYSERR_NOERROR) return {};
    // Example: 10 bytes gives a zeroed 6-WCHAR buffer, five for text and one spare terminator;
    // under 2 bytes or over 64 KiB yields empty.
    if (ulBytes < sizeof(WCHAR) || ulBytes > kMaxDriverStringBytes) return {};
    std::vector<WCHAR> buffer(ulBytes / sizeof(WCHAR) + 1, 0);  // zeroed, with room for a terminator
    if (Message(flow, lIndex, uStringMsg, reinterpret_cast<DWORD_PTR>(buffer.data()), ulBytes) != MMSYSERR_NOERROR)
        return {};
    // Length runs to the first zero, so a string shorter than reported is cut there.
    return std::u16string(buffer.data(), wstr_len(buffer.data()));
}

bool CanReadCaps(WaveFlow flow, LONG lIndex) {
    if (flow == WaveFlow::kInput) {
        WAVEINCAPSW caps{};
        return waveInGetDevCapsW(static_cast<UINT_PTR>(lIndex), &caps, sizeof caps) == MMSYSERR_NOERROR;
    }
    WAVEOUTCAPSW caps{};
    return waveOutGetDevCapsW(static_cast<UINT_PTR>(lIndex), &caps, sizeof caps) == MMSYSERR_NOERROR;
}

std::u16string ProductName(WaveFlow flow, LONG lIndex) {
    if (flow == WaveFlow::kInput) {
        WAVEINCAPSW caps{};
        if (waveInGetDevCapsW(static_cast<UINT_PTR>(lIndex), &caps, sizeof caps) != MMSYSERR_NOERROR) return {};
        // The 32-WCHAR name field is terminated by hand in case the driver filled it completely.
        caps.szPname[31] = 0;
        return caps.szPname;
    }
    WAVEOUTCAPSW caps{};
    if (waveOutGetDevCapsW(static_cast<UINT_PTR>(lIndex), &caps, sizeof caps) != MMSYSERR_NOERROR) return {};
    caps.szPname[31] = 0;
    return caps.szPname;
}

// Characters '*' to '?' count as their low four bits, "a"-"f" and "A"-"F"
// as 10 to 15; at most four are taken and the first other character ends it.
LONG ParseIdValue(std::u16string_view text) {
    LONG lValue = 0;
    for (size_t i = 0; i < text.size() && i < 4; ++i) {
        const char16_t c = text[i];
        LONG lDigit = 0;
        // Example: "0a1F" gives 0*4096 + 10*256 + 1*16 + 15 = 2591; "12g4" stops at 'g' and gives
        // 0x12 = 18.
        if (c >= u'*' && c <= u'?') lDigit = c & 0xF;
        else if (c >= u'a' && c <= u'f') lDigit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') lDigit = c - u'A' + 10;
        else break;
        lValue = lValue * 16 + lDigit;
    }
    return lValue;
}

// The value after key, ending before the next '&'; false without either.
bool FindIdValue(const std::u16string& path, std::u16string_view key, LONG* plValue) {
    const size_t at = path.find(key);
    if (at == std::u16string::npos) return false;
    const size_t start = at + key.size();
    const size_t end = path.find(u'&', start);
    // A value at the very end of the path, with no '&' after it, is not read.
    if (end == std::u16string::npos) return false;
    *plValue = ParseIdValue(std::u16string_view(path).substr(start, end - start));
    return true;
}

}  // namespace

void CopyToField(const std::u16string& text, WCHAR* pField, size_t capacity) {
    // Copies at most capacity-1 characters and always terminates: "abcdef" at capacity 4 becomes
    // "abc". Capacity 0 leaves the field untouched.
    if (capacity == 0) return;
    const size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, pField);
    pField[length] = 0;
}

LONG GetWaveDeviceCount(WaveFlow flow) {
    return static_cast<LONG>(flow == WaveFlow::kInput ? waveInGetNumDevs() : waveOutGetNumDevs());
}

std::u16string QueryWaveInterfacePath(WaveFlow flow, LONG lIndex) {
    return QueryString(flow, lIndex, DRV_QUERYDEVICEINTERFACESIZE, DRV_QUERYDEVICEINTERFACE);
}

std::u16string QueryWaveFunctionInstanceId(WaveFlow flow, LONG lIndex) {
    return QueryString(flow, lIndex, DRV_QUERYFUNCTIONINSTANCEIDSIZE, DRV_QUERYFUNCTIONINSTANCEID);
}

void ParseVendorProduct(const WCHAR* pszPath, LONG* plVendorId, LONG* plProductId) {
    // Lower-cased, so keys match in any case; a null path reads as empty and takes the 1/1 branch.
    const std::u16string path = wstr_lower(pszPath ? std::u16string_view(pszPath) : std::u16string_view());
    std::u16string_view vendor_key = u"vid_";
    std::u16string_view product_key = u"pid_";
    // Non-USB paths use the ven_/dev_ keys; a path with neither "usb" nor both of those gets
    // vendor and product 1.
    if (path.find(u"usb") == std::u16string::npos) {
        if (path.find(u"ven_") == std::u16string::npos || path.find(u"dev_") == std::u16string::npos) {
            *plVendorId = 1;
            *plProductId = 1;
            return;
        }
        vendor_key = u"ven_";
        product_key = u"dev_";
    }
    // A missing vendor key or '&' leaves both outputs as the caller had them; a missing product
    // leaves only the product.
    if (!FindIdValue(path, vendor_key, plVendorId)) return;
    FindIdValue(path, product_key, plProductId);
}

std::u16string EndpointFriendlyNameById(WaveFlow flow, const WCHAR* pszId) {
    if (pszId == nullptr || *pszId == 0) return {};
    ComPtr<IMMDeviceEnumerator> enumerator;
    // A fresh enumerator on each call, separate from the process-wide manager.
    if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IMMDeviceEnumerator::kIID,
                                enumerator.PutVoid())))
        return {};
    ComPtr<IMMDeviceCollection> endpoints;
    if (FAILED(enumerator->EnumAudioEndpoints(flow == WaveFlow::kInput ? eCapture : eRender, DEVICE_STATE_ACTIVE,
                                              endpoints.Put())))
        return {};
    UINT uCount = 0;
    endpoints->GetCount(&uCount);
    for (UINT i = 0; i < uCount; ++i) {
        ComPtr<IMMDevice> endpoint;
        LPWSTR pszEndpointId = nullptr;
        if (FAILED(endpoints->Item(i, endpoint.Put())) || FAILED(endpoint->GetId(&pszEndpointId))) continue;
        // Unlike the manager's FindEndpointById, IDs compare case-insensitively here.
        const bool bSame = wstr_iequal(pszEndpointId, pszId);
        CoTaskMemFree(pszEndpointId);
        if (!bSame) continue;
        ComPtr<IPropertyStore> store;
        PROPVARIANT value;
        PropVariantInit(&value);
        // A matched endpoint with an unreadable name returns this placeholder, so the caller keeps
        // it instead of the product name; no match returns empty.
        std::u16string name = u"<Device not available>";
        if (SUCCEEDED(endpoint->OpenPropertyStore(STGM_READ, store.Put())) &&
            SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
            name = value.pwszVal;
        PropVariantClear(&value);
        return name;
    }
    return {};
}

HRESULT GetWaveDeviceByIndex(WaveFlow flow, LONG lIndex, AudioDeviceInfo* pInfo) {
    // The index is checked against the current count; out of range returns E_FAIL with the record
    // untouched.
    if (pInfo == nullptr || lIndex < 0 || lIndex >= GetWaveDeviceCount(flow)) return E_FAIL;
    const std::u16string product = ProductName(flow, lIndex);
    pInfo->lWaveIndex = lIndex;
    const std::u16string path = QueryWaveInterfacePath(flow, lIndex);
    // IDs the path does not carry keep whatever values the record already had.
    ParseVendorProduct(path.c_str(), &pInfo->lVendorId, &pInfo->lProductId);
    // The whole path, as far as the record holds it, for both directions.
    CopyToField(wstr_lower(path), pInfo->szDevicePath, std::size(pInfo->szDevicePath));
    const std::u16string endpoint_id = QueryWaveFunctionInstanceId(flow, lIndex);
    const std::u16string friendly = EndpointFriendlyNameById(flow, endpoint_id.c_str());
    // The endpoint's friendly name wins; the caps product name is used only when the endpoint
    // lookup returned empty.
    CopyToField(friendly.empty() ? product : friendly, pInfo->szName, std::size(pInfo->szName));
    return S_OK;
}

LONG FindWaveIndexByPath(WaveFlow flow, const WCHAR* pszPath) {
    const LONG lCount = GetWaveDeviceCount(flow);
    if (lCount <= 0 || pszPath == nullptr || *pszPath == 0) return -1;
    const std::u16string wanted = wstr_lower(pszPath);
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        // Devices whose caps cannot be read are skipped before their path is queried.
        if (!CanReadCaps(flow, lIndex)) continue;
        // The first index whose lower-cased path equals the lower-cased argument wins; -1 when
        // none does.
        if (wstr_lower(QueryWaveInterfacePath(flow, lIndex)) == wanted) return lIndex;
    }
    return -1;
}
