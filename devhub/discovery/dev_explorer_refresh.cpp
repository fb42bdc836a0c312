// Full enumeration and re-enumeration of the explorer's device records.
#include <new>

#include "devhub/support/mutex_lock.h"
#include "devhub/discovery/category_sets.h"
#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/device_reg_values.h"
#include "devhub/discovery/device_setup.h"
#include "devhub/discovery/explorer_trace.h"
#include "devhub/discovery/interface_detail.h"
#include "platform/windows/winuser.h"

namespace {
// Logs why a member of the walk was skipped. S_OK for an interface to add or
// for the regular end (*pbEnd set), S_FALSE for a skipped member, E_FAIL when
// the walk failed.
HRESULT HandleWalkStep(CInterfaceClassWalk::Step step, bool* pbEnd) {
    *pbEnd = false;
    switch (step) {
    case CInterfaceClassWalk::Step::Item:
        return S_OK;
    case CInterfaceClassWalk::Step::End:
        *pbEnd = true;
        return S_OK;
    case CInterfaceClassWalk::Step::SkipNoInterface:
        DH_LOG(u"Refresh: Failed to get an interface! Skipping...\n");
        return S_FALSE;
    case CInterfaceClassWalk::Step::SkipNoDetail:
        DH_LOG(u"Refresh: Failed to get interface detail! Skipping...\n");
        return S_FALSE;
    case CInterfaceClassWalk::Step::SkipPathTooLong:
        DH_LOG(u"Refresh: Device path too long! Skipping...\n");
        return S_FALSE;
    case CInterfaceClassWalk::Step::Failed:
        break;
    }
    DH_LOG(u"Refresh: Failed to walk the interfaces! Exiting...\n");
    return E_FAIL;
}
}  // namespace

HRESULT CDevExplorer::Refresh(BOOL bFull) {
    EXPLORER_TRACE(u"Refresh: Entering...\n");
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"Refresh: Failed to get mutex! Exiting...\n");
        return E_FAIL;
    }
    return RefreshLocked(LOWORD(static_cast<DWORD>(bFull)) != 0);
}

HRESULT CDevExplorer::RefreshLocked(bool bFull) {
    // A full enumeration fills a new store so that a failure part-way keeps
    // the last good lists; a re-enumeration marks the records it must see.
    std::unique_ptr<CDeviceStore> pFresh;
    if (bFull) {
        EXPLORER_TRACE(u"Refresh: Full Enumeration!\n");
        pFresh.reset(new (std::nothrow) CDeviceStore);
        if (!pFresh) {
            DH_LOG(u"Refresh: Failed to Allocate new record for capture device! Exiting...\n");
            return E_OUTOFMEMORY;
        }
    } else {
        EXPLORER_TRACE(u"Refresh: Re-Enumeration!\n");
        MarkAllStale(true);
    }
    CDeviceStore& store = bFull ? *pFresh : *m_pStore;

    CategorySets categories;
    HRESULT hr = S_OK;
    if (!BuildCategorySet(KSCATEGORY_VIDEO, &categories.video)) {
        DH_LOG(u"Refresh: Failed to get Video Devices! Exiting...\n");
        hr = E_FAIL;
    } else if (!BuildCategorySet(KSCATEGORY_AUDIO, &categories.audio)) {
        DH_LOG(u"Refresh: Failed to get Audio Devices! Exiting...\n");
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) hr = WalkCaptureOrRender(store, KSCATEGORY_CAPTURE, false, categories);
    if (SUCCEEDED(hr)) hr = WalkCaptureOrRender(store, KSCATEGORY_RENDER, true, categories);
    if (SUCCEEDED(hr)) hr = WalkHid(store);
    if (FAILED(hr)) {
        if (!bFull) MarkAllStale(false);
        return hr;
    }

    if (bFull) {
        m_pStore.swap(pFresh);  // the old records (and their registrations) go with pFresh
        m_bListed = true;
    } else {
        CleanUpRescan();
    }
    pFresh.reset();
    SetupDevicesForMonitor(true);
    EXPLORER_TRACE(u"Refresh: Done--Success...\n");
    return S_OK;
}

// In a re-enumeration the record of the very same interface is the one that
// stays; matching by device instance alone would keep the render record of a
// speakerphone in place of its capture record.
bool CDevExplorer::KeepSeenInterface(CDeviceStore& store, const WCHAR* pszDevicePath) {
    if (&store != m_pStore.get()) return false;  // a full enumeration starts empty
    FullLUIDListMember* pSeen = store.devices.FindByPath(pszDevicePath);
    if (!pSeen) return false;
    pSeen->bStale = false;
    return true;
}

// The walk both kinds of class share: every member not already kept from an
// earlier enumeration goes to pfnVisit; a failure of the walk or of the visit
// ends it.
HRESULT CDevExplorer::ForEachUnseenInterface(CDeviceStore& store, const GUID& interfaceClass,
                                             const InterfaceVisitor& pfnVisit) {
    CInterfaceClassWalk walk(interfaceClass);
    if (!walk.IsOpen() && !m_bListed) {
        // No lists to keep yet: list the other classes rather than none.
        DH_LOG(u"Refresh: Failed to open an interface class! Skipping...\n");
        return S_OK;
    }
    for (;;) {
        bool bEnd = false;
        const HRESULT hrStep = HandleWalkStep(walk.Next(), &bEnd);
        if (FAILED(hrStep) || bEnd) return hrStep;
        if (hrStep != S_OK) continue;

        InterfaceItem& item = walk.Item();
        if (KeepSeenInterface(store, item.pszDevicePath)) continue;
        const HRESULT hr = pfnVisit(item, walk.Set());
        if (FAILED(hr)) return hr;
    }
}

HRESULT CDevExplorer::WalkCaptureOrRender(CDeviceStore& store, const GUID& interfaceClass, bool bRender,
                                          const CategorySets& categories) {
    return ForEachUnseenInterface(store, interfaceClass, [&](InterfaceItem& item, HDEVINFO hDevInfo) {
        const DEVINST dnDevInst = item.devInfoData.DevInst;
        if (FullLUIDListMember* pExisting = store.devices.FindByDevInst(dnDevInst)) {
            // A device's render interface gets its own record next to its
            // capture record.
            const bool bSameKind = !bRender || pExisting->lDeviceType == RKDM_DEV_TYPE_VIDEO_RENDER ||
                                   pExisting->lDeviceType == RKDM_DEV_TYPE_AUDIO_RENDER;
            if (bSameKind) {
                pExisting->bStale = false;
                EXPLORER_TRACE(u"Refresh: Capture Device already present, skipping!\n");
                return S_OK;
            }
        }
        const LONG lType = ClassifyStreamingInterface(categories, dnDevInst, bRender);
        if (lType == RKDM_DEV_TYPE_UNKNOWN) return S_OK;
        return AddInterface(store, item.Ref(hDevInfo), lType, false);
    });
}

HRESULT CDevExplorer::WalkHid(CDeviceStore& store) {
    return ForEachUnseenInterface(store, GUID_DEVINTERFACE_HID, [&](InterfaceItem& item, HDEVINFO hDevInfo) {
        if (FullLUIDListMember* pExisting = store.devices.FindByDevInst(item.devInfoData.DevInst)) {
            pExisting->bStale = false;
            EXPLORER_TRACE(u"Refresh: HID Device already present, skipping!\n");
            return S_OK;
        }
        return AddInterface(store, item.Ref(hDevInfo), RKDM_DEV_TYPE_HID, true);
    });
}

// Adds one record. A device that cannot be set up is logged and left out;
// only running out of memory ends the enumeration.
HRESULT CDevExplorer::AddInterface(CDeviceStore& store, const DeviceInterfaceRef& iface, LONG lType, bool bHid) {
    if (CDriverKeyValues(iface).Dword(kRegNoEnum) == 1u) {
        DH_LOG(u"Refresh: PelloraNoEnum Flag Set! Exiting...\n");
        return S_OK;
    }
    FullLUIDListMember* pRecord = store.devices.InsertNew(store.NextId(), iface.pDevInfoData->DevInst);
    if (!pRecord) {
        DH_LOG(bHid ? u"Refresh: Failed to Allocate new record for HID device! Exiting...\n"
                    : u"Refresh: Failed to Allocate new record for capture device! Exiting...\n");
        return E_OUTOFMEMORY;
    }
    if (!SetupDevice(store, *pRecord, iface, lType)) {
        RemoveCurrentDevice(store);
        DH_LOG(bHid ? u"Refresh: Failed to Setup HID Device! Exiting...\n"
                    : u"Refresh: Failed to Setup capture Device! Exiting...\n");
        return S_OK;
    }
    pRecord->bValid = true;
    return S_OK;
}
