// CDeviceManager's driver queries: USB identifiers, driver version, delivered
// frames and a raw property read. Not under the object lock: the device
// map's own lock serialises the requests.
#include <cstddef>
#include <cstring>

#include "devhub/support/debug_log.h"
#include "devhub/core/device_manager.h"
#include "platform/ks/ks.h"
#include "platform/types/wstr.h"

namespace {

// The maker's driver set: property 0 vendor, 1 product, 2 revision,
// 8 driver version (four words).
constexpr GUID kMakerDriverSet = {0x9687FAF6, 0x8BE7, 0x42B6, {0xA8, 0x17, 0x0D, 0x5E, 0x9B, 0xB3, 0xB5, 0x73}};
// Its answer is read into four ULONGs, so GetDriverVersion counts anything shorter than 16 bytes
// as a failure.
constexpr ULONG kMakerPropertyDriverVersion = 8;

// The dropped-frames answer: request, picture number, drop count, average
// frame size; 48 bytes with its padding.
struct DroppedFramesAnswer {
    KSPROPERTY Property;
    LONGLONG PictureNumber;
    LONGLONG DropCount;
    ULONG AverageFrameSize;
};
// AccessProperty is given sizeof(DroppedFramesAnswer) as the answer size, and
// GetDeliveredFrameCount checks the returned count against a field offset, so this pins the layout
// both rely on.
static_assert(sizeof(DroppedFramesAnswer) == 48);

// Value-initialisation leaves the node id and reserved fields zero; only the set, the id and the
// get flag are filled.
KSP_NODE NodeRequest(const GUID& set, ULONG ulPropertyId) {
    KSP_NODE request{};
    request.Property.Set = set;
    request.Property.Id = ulPropertyId;
    request.Property.Flags = KSPROPERTY_TYPE_GET;
    return request;
}

// Up to four hexadecimal digits after the first occurrence of tag (found
// past the start of the text) into *pValue; false leaves it as it was.
bool ParseHexAfter(const wstring16& text, const char16_t* tag, ULONG* pValue) {
    // The caller lowercases the text, so only lowercase digits count. Example: in
    // usb\vid_1a2b&pid_12 the tag vid_ sits at 4, and the loop takes 1, a, 2, b and stops at four
    // digits, giving 0x1a2b. After pid_ it stops at the end of the text, giving 0x12.
    const size_t pos = text.find(tag);
    if (pos == wstring16::npos || pos == 0) return false;
    ULONG value = 0;
    size_t digits = 0;
    for (size_t i = pos + wstr_len(tag); i < text.size() && digits < 4; ++i, ++digits) {
        const char16_t c = text[i];
        int nibble = -1;
        if (c >= u'0' && c <= u'9') nibble = c - u'0';
        if (c >= u'a' && c <= u'f') nibble = c - u'a' + 10;
        if (nibble < 0) break;
        value = value * 16 + static_cast<ULONG>(nibble);
    }
    // A tag with no digit right after it, as in vid_&, leaves *pValue untouched.
    if (digits == 0) return false;
    *pValue = value;
    return true;
}

}  // namespace

// An answer that succeeds but returns fewer than ulSize bytes counts as a failure; pOut may then
// hold part of an answer, which both callers here discard.
bool CDeviceManager::ReadMakerProperty(LONG lDeviceId, ULONG ulPropertyId, void* pOut, ULONG ulSize) {
    KSP_NODE request = NodeRequest(kMakerDriverSet, ulPropertyId);
    ULONG ulReturned = 0;
    const HRESULT hr = m_DeviceInfoMap.AccessProperty(lDeviceId, sizeof(request), &request, ulSize, pOut, &ulReturned);
    return SUCCEEDED(hr) && ulReturned >= ulSize;
}

// If the PnP id cannot be read, the text is empty and no tag is found. Each tag is parsed on its
// own, so an id without rev_ still sets vendor and product and leaves *pRev as passed in.
void CDeviceManager::ParseVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    WCHAR szPnPId[MAX_PATH] = {};
    DWORD dwWords = MAX_PATH;
    if (FAILED(m_DeviceInfoMap.GetPnPId(lDeviceId, szPnPId, &dwWords))) szPnPId[0] = 0;
    const wstring16 lower = wstr_lower(szPnPId);
    ParseHexAfter(lower, u"vid_", pVid);
    ParseHexAfter(lower, u"pid_", pPid);
    ParseHexAfter(lower, u"rev_", pRev);
}

LONG CDeviceManager::GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    if (pVid == nullptr || pPid == nullptr || pRev == nullptr) return E_POINTER;
    // The values are written only if all three maker properties come back whole. Otherwise the PnP
    // id is parsed instead, and any field it lacks keeps the caller's value, so S_OK does not mean
    // every field was found.
    if (SUCCEEDED(m_DeviceInfoMap.QueryPropertySetSupport(lDeviceId, &kMakerDriverSet))) {
        ULONG values[3] = {*pVid, *pPid, *pRev};
        bool bAll = true;
        // The read comes before && so that every property is requested even after one fails.
        for (ULONG i = 0; i < 3; ++i) bAll = ReadMakerProperty(lDeviceId, i, &values[i], sizeof(ULONG)) && bAll;
        if (bAll) {
            *pVid = values[0];
            *pPid = values[1];
            *pRev = values[2];
            return S_OK;
        }
    }
    ParseVidPidRev(lDeviceId, pVid, pPid, pRev);
    return S_OK;
}

LONG CDeviceManager::GetDriverVersion(LONG lDeviceId, ULONG* pValue1, ULONG* pValue2, ULONG* pValue3,
                                      ULONG* pValue4) {
    if (pValue1 == nullptr || pValue2 == nullptr || pValue3 == nullptr || pValue4 == nullptr) return E_POINTER;
    // A driver without the maker's set gets S_OK with the four outputs untouched; only a supported
    // set whose read fails or comes back short gives E_FAIL.
    if (FAILED(m_DeviceInfoMap.QueryPropertySetSupport(lDeviceId, &kMakerDriverSet))) return S_OK;
    ULONG words[4] = {};
    if (!ReadMakerProperty(lDeviceId, kMakerPropertyDriverVersion, words, sizeof(words))) {
        DH_LOG(u"CDeviceManager::GetDriverVersion() - m_DeviceInfoMap.AccessProperty - failed");
        return E_FAIL;
    }
    *pValue1 = words[0];
    *pValue2 = words[1];
    *pValue3 = words[2];
    *pValue4 = words[3];
    return S_OK;
}

LONG CDeviceManager::GetDeliveredFrameCount(LONG lDeviceId, LONG* plCount) {
    if (plCount == nullptr) return E_POINTER;
    const HRESULT hrSupport = m_DeviceInfoMap.QueryPropertySetSupport(lDeviceId, &PROPSETID_VIDCAP_DROPPEDFRAMES);
    if (FAILED(hrSupport)) return hrSupport;
    // The answer starts as a copy of the request, so its property header matches. At least
    // everything before AverageFrameSize must come back.
    DroppedFramesAnswer request{};
    request.Property = NodeRequest(PROPSETID_VIDCAP_DROPPEDFRAMES, 0).Property;
    DroppedFramesAnswer answer = request;
    ULONG ulReturned = 0;
    const HRESULT hr =
        m_DeviceInfoMap.AccessProperty(lDeviceId, sizeof(request), &request, sizeof(answer), &answer, &ulReturned);
    if (FAILED(hr)) return hr;
    if (ulReturned < offsetof(DroppedFramesAnswer, AverageFrameSize)) return E_FAIL;
    *plCount = static_cast<LONG>(static_cast<ULONG>(answer.PictureNumber - answer.DropCount));
    return hr;
}

LONG CDeviceManager::GetKsProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, void* pBuffer, ULONG ulSize,
                                   ULONG* pulReturned) {
    // Only pSet is checked here. The support query turns away a set the device lacks before any
    // request is sent.
    if (pSet == nullptr) return E_POINTER;
    const HRESULT hrSupport = m_DeviceInfoMap.QueryPropertySetSupport(lDeviceId, pSet);
    if (FAILED(hrSupport)) return hrSupport;
    KSP_NODE request = NodeRequest(*pSet, ulPropertyId);
    return m_DeviceInfoMap.AccessProperty(lDeviceId, sizeof(request), &request, ulSize, pBuffer, pulReturned);
}
