/*
 * Constructs and tears down the device explorer, sets its OEM type filter, and removes device
 * records while keeping parent groupings consistent. Removal works on the store's current record,
 * so callers must first leave the cursor on it. CleanUpRescan reads the cursor again after each
 * removal instead of advancing it. The last child to leave a parent takes that parent record with
 * it.
 */
#include "devhub/discovery/dev_explorer.h"

#include "devhub/discovery/explorer_trace.h"
#include "platform/loader/loader.h"
#include "platform/sync/synch.h"

namespace {
constexpr LONG kOemTypeFilterMax = 10;  // 10 means "all"
}

CDevExplorer::CDevExplorer()
    : m_pStore(std::make_unique<CDeviceStore>()), m_hDevListsMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CDevExplorer::~CDevExplorer() {
    // An owner that did not uninitialise still must not leave a window that
    // points at a destroyed object.
    if (GetHwnd() || m_hCaptureNotify || m_hRenderNotify || m_hAllInterfacesNotify) Uninitialize();
    m_pStore.reset();
    if (m_hDevListsMutex) CloseHandle(m_hDevListsMutex);
}

HRESULT CDevExplorer::Initialize(IDevExplorerCallback* pCallback, BOOL bMonitorAllInterfaces) {
    m_bMonitorAllInterfaces = bMonitorAllInterfaces != FALSE;
    m_pCallback = pCallback;
    // The window is created before the mutex check, so it exists even when this returns E_FAIL;
    // the destructor then sees the window and uninitialises.
    Create(GetModuleHandleW(nullptr));
    if (!m_hDevListsMutex) {
        DH_LOG(u"CDevExplorer::Initialize() - !m_hDevListsMutex");
        return E_FAIL;
    }
    StartMonitor();
    // The filter is reset to "all" on every initialisation, discarding any earlier
    // SetOEMTypeFilter.
    m_lOemTypeFilter = kOemTypeFilterAll;
    const HRESULT hr = Refresh(-1);
    if (FAILED(hr)) DH_LOG(u"CDevExplorer::Initialize() - failed to Refresh");
    return hr;
}

HRESULT CDevExplorer::Uninitialize() {
    m_pCallback = nullptr;
    StopMonitor();
    Destroy();
    return S_OK;
}

HRESULT CDevExplorer::SetOEMTypeFilter(LONG lOemType) {
    if (lOemType > kOemTypeFilterMax) return E_INVALIDARG;
    // Ten becomes kOemTypeFilterAll; 3 filters to OEM type 3, and a negative value is stored as it
    // is.
    m_lOemTypeFilter = lOemType == kOemTypeFilterMax ? kOemTypeFilterAll : lOemType;
    return S_OK;
}

bool CDevExplorer::RemoveCurrentDevice(CDeviceStore& store) {
    EXPLORER_TRACE(u"RemoveCurrentDevice: Entering...\n");
    FullLUIDListMember* pRecord = store.devices.Current();
    if (!pRecord) {
        EXPLORER_TRACE(u"RemoveCurrentDevice: No current device!\n");
        return false;
    }
    if (pRecord->lParentId != 0) {
        if (ParentLUIDListMember* pParent = store.parents.FindById(pRecord->lParentId)) {
            pParent->children.Remove(pRecord->lDeviceId);
            // RemoveCurrent relies on FindById having left the parents cursor on pParent.
            if (pParent->children.Count() == 0) store.parents.RemoveCurrent();
        }
    }
    store.devices.RemoveCurrent();
    return true;
}

void CDevExplorer::CleanUpRescan() {
    EXPLORER_TRACE(u"CleanUpRescan: Entering...\n");
    CFullDeviceList& devices = m_pStore->devices;
    for (FullLUIDListMember* pRecord = devices.First(); pRecord;) {
        if (pRecord->bStale) {
            // Removing the current record is expected to leave the cursor on its successor, so
            // Current is read instead of calling Next, which would skip a record.
            RemoveCurrentDevice(*m_pStore);
            pRecord = devices.Current();
        } else {
            pRecord = devices.Next();
        }
    }
}

void CDevExplorer::MarkAllStale(bool bStale) {
    for (FullLUIDListMember* pRecord = m_pStore->devices.First(); pRecord; pRecord = m_pStore->devices.Next())
        pRecord->bStale = bStale;
}
