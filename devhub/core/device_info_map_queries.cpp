// The device map's list and string queries.
#include "devhub/support/debug_log.h"
#include "devhub/core/device_info_map.h"
#include "devhub/support/mutex_lock.h"
#include "include/devhub.h"
#include "platform/types/wstr.h"

namespace {

// Picks the log text for an index past the end of a class list; any class other than the first
// three falls to the DT_HID text. GetDeviceByIndex calls it only after ClassList has returned a
// list for the class.
const WCHAR* IndexMessage(LONG lDeviceClass) {
    switch (lDeviceClass) {
        case DT_VIDEO: return u"CDeviceInfoMap::GetDeviceByIndex() - lDeviceIndex >= lDeviceCount (DT_VIDEO)";
        case DT_MICROPHONE:
            return u"CDeviceInfoMap::GetDeviceByIndex() - lDeviceIndex >= lDeviceCount (DT_MICROPHONE)";
        case DT_SPEAKER: return u"CDeviceInfoMap::GetDeviceByIndex() - lDeviceIndex >= lDeviceCount (DT_SPEAKER)";
        default: return u"CDeviceInfoMap::GetDeviceByIndex() - lDeviceIndex >= lDeviceCount (DT_HID)";
    }
}

}  // namespace

// The initialised check comes before the pointer check, so an uninitialised map answers E_FAIL
// even for a null plCount; a class with no list is E_FAIL rather than E_INVALIDARG.
HRESULT CDeviceInfoMap::GetDeviceCount(LONG lDeviceClass, LONG* plCount) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    if (plCount == nullptr) return E_INVALIDARG;
    // The count reported is this list's length narrowed to LONG; GetDeviceByIndex accepts indexes
    // 0 to that count minus one.
    const std::vector<LONG>* pList = ClassList(lDeviceClass);
    if (pList == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceCount() - unknown device", lDeviceClass);
        return E_FAIL;
    }
    *plCount = static_cast<LONG>(pList->size());
    return S_OK;
}

HRESULT CDeviceInfoMap::GetDeviceByIndex(LONG lDeviceClass, LONG lIndex, LONG* plDeviceId) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    if (plDeviceId == nullptr) {
        DH_LOG(u"CDeviceInfoMap::GetDeviceByIndex() - IsBadReadPtr(plDeviceId");
        return E_INVALIDARG;
    }
    // Negative indexes are refused before the cast to size_t below, where -1 would become the
    // largest size_t and be caught only by the bounds check, with a different message.
    if (lIndex < 0) {
        DH_LOG(u"CDeviceInfoMap::GetDeviceByIndex() - lDeviceIndex < 0");
        return E_INVALIDARG;
    }
    const std::vector<LONG>* pList = ClassList(lDeviceClass);
    if (pList == nullptr) return E_FAIL;
    // For example a class list of 2 IDs accepts indexes 0 and 1; index 2 is logged and refused
    // with E_INVALIDARG.
    if (static_cast<size_t>(lIndex) >= pList->size()) {
        DH_LOG(IndexMessage(lDeviceClass));
        return E_INVALIDARG;
    }
    *plDeviceId = (*pList)[static_cast<size_t>(lIndex)];
    return S_OK;
}

// Callers have already checked both pointers. A string of length 3 needs capacity 4: with
// *pdwWordCount 3 the call fails and sets it to 4, with 4 it copies and sets it to 3. The buffer
// is not written on failure.
HRESULT CDeviceInfoMap::CopyString(const WCHAR* pszSource, WCHAR* pszBuffer, DWORD* pdwWordCount) {
    const size_t length = wstr_len(pszSource);
    if (*pdwWordCount < length + 1) {
        *pdwWordCount = static_cast<DWORD>(length + 1);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    wstr_copy(pszBuffer, *pdwWordCount, pszSource);
    *pdwWordCount = static_cast<DWORD>(length);
    return S_OK;
}

HRESULT CDeviceInfoMap::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    if (pdwWordCount == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceFriendlyName() - IsBadReadPtr(pdwFriendlyNameWordCount - device ID: ",
                     lDeviceId);
        return E_INVALIDARG;
    }
    if (pszBuffer == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceFriendlyName() - IsBadReadPtr(pszFriendlyName - device ID: ",
                     lDeviceId);
        return E_INVALIDARG;
    }
    const CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceFriendlyName() - !pDeviceInfo - failed m_DeviceInfoMap.Lookup(lDeviceID=",
                     lDeviceId);
        return E_INVALIDARG;
    }
    // The string is copied from the device's stored record while the lock is held, so a merge on
    // another thread cannot change it mid-copy.
    return CopyString(pInfo->Record().szFriendlyName, pszBuffer, pdwWordCount);
}

HRESULT CDeviceInfoMap::GetPnPId(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    if (pdwWordCount == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetPnPId() - IsBadReadPtr(pdwPnPIdWordCount - device ID: ", lDeviceId);
        return E_INVALIDARG;
    }
    if (pszBuffer == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetPnPId() - IsBadReadPtr(pszPnPId - device ID: ", lDeviceId);
        return E_INVALIDARG;
    }
    const CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetPnPId() - failed  m_DeviceInfoMap.Lookup - device ID: ", lDeviceId);
        return E_INVALIDARG;
    }
    return CopyString(pInfo->Record().szPnPId, pszBuffer, pdwWordCount);
}

HRESULT CDeviceInfoMap::GetDevicePath(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    // Unlike the two queries above, both null pointers share one check and one log entry; an
    // unknown device is refused without a log entry.
    if (pdwWordCount == nullptr || pszBuffer == nullptr) {
        DH_LOG_VALUE(
            u"CDeviceInfoMap::GetDeviceFriendlyName() - !pDeviceInfo - IsBadReadPtr(pdwDevicePathWordCount - device ID: ",
            lDeviceId);
        return E_INVALIDARG;
    }
    const CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) return E_INVALIDARG;
    return CopyString(pInfo->Record().szDevicePath, pszBuffer, pdwWordCount);
}

HRESULT CDeviceInfoMap::GetDeviceType(LONG lDeviceId, LONG* plOemType) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    if (plOemType == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceType() - IsBadReadPtr(plDeviceType - device ID: ", lDeviceId);
        return E_INVALIDARG;
    }
    const CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::GetDeviceType() - failed m_DeviceInfoMap.Lookup - device ID: ", lDeviceId);
        return E_INVALIDARG;
    }
    const LONG lOemType = pInfo->Record().lOemDeviceType;
    // Only stored types 0 to 9 are returned; any other value gives E_FAIL and leaves *plOemType
    // unchanged.
    if (lOemType < 0 || lOemType > 9) return E_FAIL;
    *plOemType = lOemType;
    return S_OK;
}
