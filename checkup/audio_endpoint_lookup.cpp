/*
 * Ties audio endpoints to a USB product ID. The render and capture searches list the active
 * endpoints of their flow through a COM enumerator and read each endpoint's ID.
 * ProductIdOfEndpoint then walks the wave devices of one direction through a WaveFamily's function
 * pointers. It finds the device whose function instance ID equals that ID and scans the product ID
 * from the device's interface path.
 */
#include "checkup/audio_endpoint_lookup.h"

#include <algorithm>

#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"

namespace {

// The device number goes in the handle's place, widened through UINT_PTR to pointer size first.
MMRESULT WaveOutMessageOf(UINT nDevice, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) {
    return waveOutMessage(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(nDevice)), uMsg, dw1, dw2);
}

MMRESULT WaveInMessageOf(UINT nDevice, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) {
    return waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(nDevice)), uMsg, dw1, dw2);
}

// Up to four hexadecimal digits, at least one.
bool ScanHex4(const WCHAR*& p, WORD* pnValue) {
    unsigned nValue = 0;
    int nDigits = 0;
    // Stops at the first character that is not a hex digit, or after four digits, leaving p just
    // past the last digit read; "34cd&" gives 0x34CD and leaves p on "&".
    for (; nDigits < 4; ++nDigits, ++p) {
        const WCHAR c = *p;
        int nDigit = -1;
        if (c >= u'0' && c <= u'9') nDigit = c - u'0';
        else if (c >= u'a' && c <= u'f') nDigit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') nDigit = c - u'A' + 10;
        if (nDigit < 0) break;
        nValue = nValue * 16 + unsigned(nDigit);
    }
    if (nDigits == 0) return false;
    *pnValue = static_cast<WORD>(nValue);
    return true;
}

// Case counts, and p advances past each matched character, so a mismatch leaves p partway through
// the literal.
bool SkipLiteral(const WCHAR*& p, wstring16_view literal) {
    for (char16_t c : literal) {
        if (*p != c) return false;
        ++p;
    }
    return true;
}

// One of a wave device's strings: the size first, then the string into a
// zeroed buffer of kWaveQueryChars characters. A size beyond the buffer is
// cut to it, and the buffer always ends in a terminator.
bool QueryWaveString(const WaveFamily& family, UINT nDevice, UINT uSizeMsg, UINT uStringMsg,
                     WCHAR (&szBuffer)[kWaveQueryChars]) {
    ULONG nSize = 0;
    if (family.pfnMessage(nDevice, uSizeMsg, reinterpret_cast<DWORD_PTR>(&nSize), 0) != MMSYSERR_NOERROR) return false;
    // The reported size is cut to the buffer's 2048 bytes before it is passed on as the string
    // query's limit.
    nSize = std::min<ULONG>(nSize, sizeof szBuffer);
    const MMRESULT nResult = family.pfnMessage(nDevice, uStringMsg, reinterpret_cast<DWORD_PTR>(szBuffer), nSize);
    szBuffer[kWaveQueryChars - 1] = 0;
    return nResult == MMSYSERR_NOERROR;
}

// The active endpoints of a flow, or null.
IMMDeviceCollection* ActiveEndpoints(EDataFlow flow) {
    IMMDeviceEnumerator* pEnumerator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                reinterpret_cast<void**>(&pEnumerator))))
        return nullptr;
    IMMDeviceCollection* pCollection = nullptr;
    // A failed enumeration's output is not relied on; the enumerator is released either way, and
    // the caller releases the collection.
    if (FAILED(pEnumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, &pCollection))) pCollection = nullptr;
    pEnumerator->Release();
    return pCollection;
}

// The endpoint's ID, or empty.
wstring16 EndpointIdOf(IMMDevice* pEndpoint) {
    LPWSTR pszId = nullptr;
    if (FAILED(pEndpoint->GetId(&pszId)) || !pszId) return {};
    wstring16 strId = pszId;
    CoTaskMemFree(pszId);
    return strId;
}

}  // namespace

const WaveFamily& WaveOutputFamily() {
    static const WaveFamily family{&waveOutGetNumDevs, &WaveOutMessageOf};
    return family;
}

const WaveFamily& WaveInputFamily() {
    static const WaveFamily family{&waveInGetNumDevs, &WaveInMessageOf};
    return family;
}

bool ScanUsbIds(const WCHAR* pszPath, WORD* pnVid, WORD* pnPid) {
    if (!pszPath || !pnVid || !pnPid) return false;
    const WCHAR* p = pszPath;
    WORD nVid = 0;
    WORD nPid = 0;
    if (!SkipLiteral(p, u"\\\\?\\usb#vid_") || !ScanHex4(p, &nVid) || !SkipLiteral(p, u"&pid_") ||
        !ScanHex4(p, &nPid))
        return false;
    *pnVid = nVid;
    *pnPid = nPid;
    return true;
}

WORD ProductIdOfEndpoint(const WaveFamily& family, wstring16_view strEndpointId) {
    // The first device whose ID matches and whose path scans decides; a failed query skips the
    // device. Since 0 also means none, a wanted product ID of 0 never matches, and the searches
    // below skip the lookup for it.
    const UINT nDevices = family.pfnGetNumDevs();
    for (UINT nDevice = 0; nDevice < nDevices; ++nDevice) {
        WCHAR szId[kWaveQueryChars] = {};
        if (!QueryWaveString(family, nDevice, DRV_QUERYFUNCTIONINSTANCEIDSIZE, DRV_QUERYFUNCTIONINSTANCEID, szId) ||
            !wstr_iequal(szId, strEndpointId))
            continue;
        WCHAR szPath[kWaveQueryChars] = {};
        if (!QueryWaveString(family, nDevice, DRV_QUERYDEVICEINTERFACESIZE, DRV_QUERYDEVICEINTERFACE, szPath))
            continue;
        WORD nVid = 0;
        WORD nPid = 0;
        if (ScanUsbIds(szPath, &nVid, &nPid)) return nPid;
    }
    return 0;
}

bool FindRenderEndpointId(ULONG nProductId, wstring16& strEndpointId) {
    strEndpointId.clear();
    IMMDeviceCollection* pCollection = ActiveEndpoints(eRender);
    if (!pCollection) return false;
    UINT nCount = 0;
    if (SUCCEEDED(pCollection->GetCount(&nCount))) {
        // Only the ID string is kept, so each endpoint is released as soon as it is read; the loop
        // ends at the first match.
        for (UINT i = 0; i < nCount && strEndpointId.empty(); ++i) {
            IMMDevice* pEndpoint = nullptr;
            if (FAILED(pCollection->Item(i, &pEndpoint)) || !pEndpoint) continue;
            const wstring16 strId = EndpointIdOf(pEndpoint);
            pEndpoint->Release();
            if (nProductId != 0 && !strId.empty() && ProductIdOfEndpoint(WaveOutputFamily(), strId) == nProductId)
                strEndpointId = strId;
        }
    }
    pCollection->Release();
    return !strEndpointId.empty();
}

bool FindCaptureEndpoint(ULONG nProductId, IMMDevice** ppEndpoint) {
    if (!ppEndpoint) return false;
    *ppEndpoint = nullptr;
    IMMDeviceCollection* pCollection = ActiveEndpoints(eCapture);
    if (!pCollection) return false;
    UINT nCount = 0;
    // Unlike the render search, a failed count or item fails the whole lookup; a count left at 0
    // skips the loop.
    bool bItemFailed = FAILED(pCollection->GetCount(&nCount));
    for (UINT i = 0; i < nCount && !*ppEndpoint; ++i) {
        IMMDevice* pEndpoint = nullptr;
        if (FAILED(pCollection->Item(i, &pEndpoint)) || !pEndpoint) {
            bItemFailed = true;
            continue;
        }
        const wstring16 strId = EndpointIdOf(pEndpoint);
        if (nProductId != 0 && !strId.empty() && ProductIdOfEndpoint(WaveInputFamily(), strId) == nProductId)
            *ppEndpoint = pEndpoint;
        else pEndpoint->Release();
    }
    pCollection->Release();
    // A lookup that stumbled on the way does not hand out what it found later.
    if (bItemFailed && *ppEndpoint) {
        (*ppEndpoint)->Release();
        *ppEndpoint = nullptr;
    }
    return *ppEndpoint != nullptr;
}
