// The explorer's queries over its visible device records.
#include <cstring>

#include "devhub/support/mutex_lock.h"
#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/explorer_trace.h"
#include "platform/types/wstr.h"

namespace {
bool IsQueryableType(LONG lType) {
    // Any type below 9 passes, negative values included, as does any type in the custom range;
    // every other type is rejected.
    return lType < 9 || (lType >= RKDM_DEV_TYPE_CUSTOM_FIRST && lType <= RKDM_DEV_TYPE_CUSTOM_LAST);
}
}  // namespace

bool CDevExplorer::MatchesListQuery(const FullLUIDListMember& record, LONG lType) const {
    // The filter is read atomically because SetOEMTypeFilter changes it without taking the lock.
    const LONG lOemFilter = m_lOemTypeFilter;
    return record.IsVisible() && (lType == RKDM_DEV_TYPE_ALL || record.lDeviceType == lType) &&
           (lOemFilter == kOemTypeFilterAll || record.lOemDeviceType == lOemFilter);
}

HRESULT CDevExplorer::EnumerateLUIDs(LONG lType, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded) {
    EXPLORER_TRACE(u"EnumerateLUIDs: Entering...\n");
    // Unlike GetChildren, a null ID buffer is rejected here even when the capacity is zero, so a
    // pure size query needs a buffer pointer.
    if (!plIds || !pdwCount || !pdwNeeded) {
        DH_LOG(u"EnumerateLUIDs: Invalid pointer(s)! Exiting...\n");
        return E_POINTER;
    }
    if (!IsQueryableType(lType)) {
        DH_LOG(u"EnumerateLUIDs: Invalid Device Type! Exiting...\n");
        *pdwCount = 0;
        return E_INVALIDARG;
    }
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"EnumerateLUIDs: Failed to get mutex! Exiting...\n");
        *pdwCount = 0;
        return E_FAIL;
    }
    DWORD dwMatches = 0;
    // Counting and writing are two passes under the same lock, so the written IDs exactly fill the
    // counted number.
    m_pStore->devices.ForEach([&](const FullLUIDListMember& r) { dwMatches += MatchesListQuery(r, lType) ? 1 : 0; });
    // For example, 3 matches against a capacity of 2 return 3 as needed, a count of 0 and the
    // positive too-small code.
    if (dwMatches > *pdwCount) {
        EXPLORER_TRACE(u"EnumerateLUIDs: Buffer too small! Exiting...\n");
        *pdwNeeded = dwMatches;
        *pdwCount = 0;
        return RKDM_BUFFER_TOO_SMALL;
    }
    DWORD dwWritten = 0;
    m_pStore->devices.ForEach([&](const FullLUIDListMember& r) {
        if (MatchesListQuery(r, lType)) plIds[dwWritten++] = r.lDeviceId;
    });
    *pdwNeeded = *pdwCount = dwWritten;
    EXPLORER_TRACE(u"EnumerateLUIDs: Done--Success...\n");
    return S_OK;
}

void CDevExplorer::FillInfo(const FullLUIDListMember& record, RKDeviceInfoRecord* pInfo) const {
    // Zeroing first leaves the string tails and both exclusion arrays at zero wherever they are
    // not written; each string copy is bounded by kDeviceStringChars.
    std::memset(pInfo, 0, sizeof(*pInfo));
    pInfo->lDeviceId = record.lDeviceId;
    pInfo->lParentId = record.lParentId;
    pInfo->lDeviceType = record.lDeviceType;
    pInfo->lOemDeviceType = record.lOemDeviceType;
    wstr_copy(pInfo->szFriendlyName, kDeviceStringChars, record.szFriendlyName);
    wstr_copy(pInfo->szPnPId, kDeviceStringChars, record.szPnPId);
    wstr_copy(pInfo->szDevicePath, kDeviceStringChars, record.szDevicePath);
    pInfo->lIsMakersDevice = record.bIsMakersDevice ? 1 : 0;
}

HRESULT CDevExplorer::GetLUIDInfo(LONG lId, RKDeviceInfoRecord* pInfo) {
    // A null buffer gives E_FAIL, not E_POINTER.
    if (!pInfo) return E_FAIL;
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"GetDeviceExclusions: Failed to get mutex! Exiting...\n");
        return E_FAIL;
    }
    const FullLUIDListMember* pRecord = m_pStore->devices.FindById(lId);
    if (!pRecord || !pRecord->IsVisible()) return E_FAIL;
    FillInfo(*pRecord, pInfo);
    // Results ignored: more than ten exclusions leave the arrays zero.
    DWORD dwCount = kExclusionIdCount;
    DWORD dwNeeded = 0;
    // GetDeviceExclusions takes the same mutex again; a Win32 mutex can be reacquired by the
    // thread that already owns it, so this does not block.
    if (GetDeviceExclusions(lId, &dwCount, pInfo->alExclusionIds, &dwNeeded) != S_OK)
        std::memset(pInfo->alExclusionIds, 0, sizeof(pInfo->alExclusionIds));
    // The second array always receives a copy of the first.
    std::memcpy(pInfo->alExclusionIds2, pInfo->alExclusionIds, sizeof(pInfo->alExclusionIds2));
    return S_OK;
}

DWORD CDevExplorer::CollectExclusions(const FullLUIDListMember& record, DWORD dwCapacity, LONG* plIds) {
    // A device without a parent record has no siblings, so it has no exclusions.
    if (record.lParentId == 0) return 0;
    const ParentLUIDListMember* pParent = m_pStore->parents.FindById(record.lParentId);
    if (!pParent) return 0;
    DWORD dwFound = 0;
    // For each excluded type only the first visible child of that type is taken, so each excluded
    // type yields at most one ID.
    record.exclusions.ForEach([&](LONG lExcludedType) {
        bool bFound = false;
        pParent->children.ForEach([&](LONG lChildId) {
            if (bFound) return;
            const FullLUIDListMember* pChild = m_pStore->devices.FindById(lChildId);
            if (!pChild || !pChild->IsVisible() || pChild->lDeviceType != lExcludedType) return;
            bFound = true;
            // Counting continues past the capacity so the caller learns the full need: with
            // capacity 1 and 3 found, one ID is written and 3 is returned.
            if (dwFound < dwCapacity) plIds[dwFound] = lChildId;
            ++dwFound;
        });
    });
    return dwFound;
}

HRESULT CDevExplorer::GetDeviceExclusions(LONG lId, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded) {
    EXPLORER_TRACE(u"GetDeviceExclusions: Entering...\n");
    // A null ID buffer is allowed only with a zero capacity, which makes the call a pure size
    // query.
    if (!pdwCount || !pdwNeeded || (!plIds && *pdwCount != 0)) {
        DH_LOG(u"GetDeviceExclusions: Invalid pointer(s)! Exiting...\n");
        return E_POINTER;
    }
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"GetDeviceExclusions: Failed to get mutex! Exiting...\n");
        *pdwCount = 0;
        return E_FAIL;
    }
    const FullLUIDListMember* pRecord = m_pStore->devices.FindById(lId);
    if (!pRecord || !pRecord->IsVisible()) {
        *pdwCount = 0;
        DH_LOG(u"GetDeviceExclusions: Invalid LUID! Exiting...\n");
        return E_INVALIDARG;
    }
    const DWORD dwFound = CollectExclusions(*pRecord, *pdwCount, plIds);
    *pdwNeeded = dwFound;
    if (dwFound > *pdwCount) {
        *pdwCount = 0;
        DH_LOG(u"GetDeviceExclusions: Buffer too small! Exiting...\n");
        return RKDM_BUFFER_TOO_SMALL;
    }
    *pdwCount = dwFound;
    EXPLORER_TRACE(u"GetDeviceExclusions: Done--Success...\n");
    return S_OK;
}

HRESULT CDevExplorer::GetChildren(LONG lParentId, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded) {
    EXPLORER_TRACE(u"GetChildren: Entering...\n");
    if (!pdwCount || !pdwNeeded || (!plIds && *pdwCount != 0)) {
        DH_LOG(u"GetChildren: Invalid pointer(s)! Exiting...\n");
        return E_POINTER;
    }
    // Parent 0 is answered without the lock as an empty list.
    if (lParentId == 0) {
        *pdwNeeded = *pdwCount = 0;
        EXPLORER_TRACE(u"GetChildren: No parent...Done--Success...\n");
        return S_OK;
    }
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"GetChildren: Failed to get mutex! Exiting...\n");
        *pdwCount = 0;
        return E_FAIL;
    }
    const ParentLUIDListMember* pParent = m_pStore->parents.FindById(lParentId);
    if (!pParent) {
        *pdwCount = 0;
        DH_LOG(u"GetChildren: Invalid PLUID! Exiting...\n");
        return E_INVALIDARG;
    }
    auto isVisibleChild = [&](LONG lChildId) {
        const FullLUIDListMember* pChild = m_pStore->devices.FindById(lChildId);
        return pChild && pChild->IsVisible();
    };
    DWORD dwVisible = 0;
    // The counting and writing passes run under the same lock, so both see the same visible
    // children.
    pParent->children.ForEach([&](LONG lChildId) { dwVisible += isVisibleChild(lChildId) ? 1 : 0; });
    *pdwNeeded = dwVisible;
    if (*pdwCount < dwVisible) {
        *pdwCount = 0;
        DH_LOG(u"GetChildren: Buffer too small! Exiting...\n");
        return RKDM_BUFFER_TOO_SMALL;
    }
    DWORD dwWritten = 0;
    pParent->children.ForEach([&](LONG lChildId) {
        if (isVisibleChild(lChildId)) plIds[dwWritten++] = lChildId;
    });
    *pdwCount = dwWritten;
    EXPLORER_TRACE(u"GetChildren: Done--Success...\n");
    return S_OK;
}
