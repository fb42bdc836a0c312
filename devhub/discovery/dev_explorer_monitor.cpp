// The explorer's notifications: interface arrivals and device removals on its
// window, the per-device registrations they need, and power resumes.
#include <cstddef>

#include "devhub/support/device_notifications.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/discovery/category_sets.h"
#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/device_reg_values.h"
#include "devhub/discovery/device_setup.h"
#include "devhub/discovery/explorer_trace.h"
#include "devhub/discovery/interface_detail.h"
#include "platform/devnotify/dbt.h"

namespace {
// The event record of DBT_DEVTYP_DEVNODE.
struct DevBroadcastDevnode {
    // The first three fields match those of DEV_BROADCAST_HDR, so a header whose type is
    // DBT_DEVTYP_DEVNODE can be reinterpreted as this record; dbcd_devnode carries the device
    // instance.
    DWORD dbcd_size;
    DWORD dbcd_devicetype;
    DWORD dbcd_reserved;
    DWORD dbcd_devnode;
};

// Only capture, HID and render classes are recognised; an arrival of any other class is ignored.
InterfaceKind ClassifyInterfaceClass(const GUID& interfaceClass) {
    if (interfaceClass == KSCATEGORY_CAPTURE) return InterfaceKind::Capture;
    if (interfaceClass == GUID_DEVINTERFACE_HID) return InterfaceKind::Hid;
    if (interfaceClass == KSCATEGORY_RENDER) return InterfaceKind::Render;
    return InterfaceKind::Other;
}

// HID and Other never match, so a HID arrival on an already recorded device instance always goes
// on to make its own record.
bool IsOfKind(LONG lType, InterfaceKind kind) {
    if (kind == InterfaceKind::Capture)
        return lType == RKDM_DEV_TYPE_VIDEO_CAPTURE || lType == RKDM_DEV_TYPE_AUDIO_CAPTURE;
    if (kind == InterfaceKind::Render)
        return lType == RKDM_DEV_TYPE_VIDEO_RENDER || lType == RKDM_DEV_TYPE_AUDIO_RENDER;
    return false;
}

// The interface path of an event record, or null when it is not terminated
// within the record.
const WCHAR* EventInterfacePath(const DEV_BROADCAST_DEVICEINTERFACE_W& data) {
    constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    // dbcc_size covers the header plus the name bytes; a record with no room for a name yields
    // null.
    if (data.dbcc_size <= kNameOffset) return nullptr;
    // For example, 10 bytes after the name offset allow 5 characters, and an odd trailing byte is
    // dropped. An empty name also yields null.
    const size_t maxChars = (data.dbcc_size - kNameOffset) / sizeof(WCHAR);
    for (size_t i = 0; i < maxChars; ++i)
        if (data.dbcc_name[i] == u'\0') return i == 0 ? nullptr : data.dbcc_name;
    return nullptr;
}

// Opens the arrived interface in a set of its class; the set is the caller's.
bool OpenArrivedInterface(const GUID& interfaceClass, const WCHAR* pszPath, HDEVINFO* phDevInfo,
                          InterfaceItem* pItem) {
    *phDevInfo = SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (*phDevInfo == INVALID_HANDLE_VALUE) return false;
    // cbSize must be set before the open call fills the structure.
    pItem->interfaceData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    // On failure the set may already be open; the caller destroys it whenever it is valid.
    return SetupDiOpenDeviceInterfaceW(*phDevInfo, pszPath, 0, &pItem->interfaceData) &&
           ReadInterfaceDetail(*phDevInfo, pItem) == DetailResult::Ok;
}
}  // namespace

void CDevExplorer::StartMonitor() {
    // With all interfaces monitored, one registration without a class replaces the separate
    // capture and render registrations. A failed registration is only logged, and the explorer
    // runs without those notifications.
    if (m_bMonitorAllInterfaces) {
        m_hAllInterfacesNotify = RegisterInterfaceClassNotification(GetHwnd(), nullptr, true);
        if (!m_hAllInterfacesNotify)
            DH_LOG(u"Monitor: Failed to register PNP Notif for HID IFaces... Ignoring...\n");
        return;
    }
    m_hCaptureNotify = RegisterInterfaceClassNotification(GetHwnd(), &KSCATEGORY_CAPTURE, false);
    if (!m_hCaptureNotify) DH_LOG(u"Monitor: Failed to register PNP Notif for Capture IFaces... Ignoring...\n");
    m_hRenderNotify = RegisterInterfaceClassNotification(GetHwnd(), &KSCATEGORY_RENDER, false);
    if (!m_hRenderNotify) DH_LOG(u"Monitor: Failed to register PNP Notif for Renderer IFaces... Ignoring...\n");
}

void CDevExplorer::StopMonitor() {
    // Class registrations are undone without the lock, and every handle is set to null.
    for (HDEVNOTIFY* phNotify : {&m_hCaptureNotify, &m_hRenderNotify, &m_hAllInterfacesNotify}) {
        if (*phNotify) UnregisterDeviceNotification(*phNotify);
        *phNotify = nullptr;
    }
    // Per-device registrations are undone only under the lock; if the lock times out, they stay
    // registered.
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (lock.Owns()) SetupDevicesForMonitor(false);
}

void CDevExplorer::SetupDevicesForMonitor(bool bMonitor) {
    EXPLORER_TRACE(u"SetupDevicesForMonitor: Entering...\n");
    CFullDeviceList& devices = m_pStore->devices;
    for (FullLUIDListMember* pRecord = devices.First(); pRecord; pRecord = devices.Next()) {
        if (!bMonitor) {
            if (pRecord->hDevNotify) UnregisterDeviceNotification(pRecord->hDevNotify);
            pRecord->hDevNotify = nullptr;
            continue;
        }
        // Only valid records without a handle are registered, so calling this after every arrival
        // registers just the new records.
        if (!pRecord->bValid || pRecord->hDevNotify) continue;
        const HRESULT hr = RegisterDeviceHandleNotification(GetHwnd(), pRecord->szDevicePath, &pRecord->hDevNotify);
        if (hr == E_HANDLE) DH_LOG(u"SetupDevicesForMonitor: Failed to open a Device... Ignoring...\n");
        else if (FAILED(hr)) DH_LOG(u"SetupDevicesForMonitor: Failed to register a Device PNP Notification... Ignoring...\n");
    }
}

LRESULT CDevExplorer::OnDeviceChange(UINT, WPARAM wParam, LPARAM lParam) {
    EXPLORER_TRACE(u"OnDeviceChange: Entering...\n");
    const auto* pHeader = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    bool bChanged = false;
    // Devnode arrivals are accepted silently and change nothing; other header types are logged.
    if (pHeader && wParam == DBT_DEVICEARRIVAL) {
        if (pHeader->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
            bChanged = OnInterfaceArrival(*reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(pHeader));
        else if (pHeader->dbch_devicetype != DBT_DEVTYP_DEVNODE)
            DH_LOG(u"OnDeviceChange: Wrong DevBD type for DBT_DEVICEARRIVAL...\n");
    } else if (pHeader && (wParam == DBT_DEVICEREMOVECOMPLETE || wParam == DBT_DEVICEREMOVEPENDING)) {
        bChanged = OnRemoval(wParam, *pHeader);
    }
    // The locks taken in OnInterfaceArrival and OnRemoval are scoped to those calls, so the
    // callback runs without holding the device-lists lock.
    if (bChanged && m_pCallback) m_pCallback->OnDeviceListChanged(FALSE);
    return TRUE;
}

bool CDevExplorer::OnInterfaceArrival(const DEV_BROADCAST_DEVICEINTERFACE_W& data) {
    const InterfaceKind kind = ClassifyInterfaceClass(data.dbcc_classguid);
    if (kind == InterfaceKind::Other) {
        EXPLORER_TRACE(u"OnDeviceChange: Arrival of unknow interface...\n");
        return false;
    }
    const WCHAR* pszPath = EventInterfacePath(data);
    HDEVINFO hDevInfo = INVALID_HANDLE_VALUE;
    InterfaceItem item;
    bool bChanged = false;
    // The reference built from item is used while hDevInfo is still open; the set is destroyed
    // only afterwards.
    if (pszPath && OpenArrivedInterface(data.dbcc_classguid, pszPath, &hDevInfo, &item))
        bChanged = AddArrivedInterface(item.Ref(hDevInfo), kind);
    else
        DH_LOG(u"OnDeviceChange: Failed to Add device!\n");
    // The set is destroyed whenever it was opened, including when opening the interface or reading
    // its detail failed.
    if (hDevInfo != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(hDevInfo);
    return bChanged;
}

bool CDevExplorer::AddArrivedInterface(const DeviceInterfaceRef& iface, InterfaceKind kind) {
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(u"OnDeviceChange: Failed to get mutex for add device... Giving up!\n");
        return false;
    }
    CFullDeviceList& devices = m_pStore->devices;
    // The same interface announced again (both class registrations, or a
    // repeated event) is the record we have; it only comes back if it was
    // about to go.
    if (FullLUIDListMember* pSame = devices.FindByPath(iface.pszDevicePath)) {
        EXPLORER_TRACE(u"OnDeviceChange: Trying to add a device already there, skipping!\n");
        const bool bWasPending = pSame->bRemovePending;
        pSame->bRemovePending = false;
        return bWasPending;
    }
    const DEVINST dnDevInst = iface.pDevInfoData->DevInst;
    // A further interface of the same kind on a recorded device instance, such as a second capture
    // pin of one webcam, makes no new record. It cancels any pending removal and reports a change
    // even when none was pending.
    if (FullLUIDListMember* pExisting = devices.FindByDevInst(dnDevInst); pExisting && IsOfKind(pExisting->lDeviceType, kind)) {
        pExisting->bRemovePending = false;
        return true;
    }
    // HID arrivals skip the category sets and are always typed as HID.
    LONG lType = RKDM_DEV_TYPE_HID;
    if (kind != InterfaceKind::Hid) {
        // Both category sets are rebuilt for each streaming arrival, and failing to read either
        // one drops the arrival.
        CategorySets categories;
        if (!BuildCategorySet(KSCATEGORY_VIDEO, &categories.video)) {
            DH_LOG(u"OnDeviceChange: Failed to get Video Devices!...Giving up!\n");
            return false;
        }
        if (!BuildCategorySet(KSCATEGORY_AUDIO, &categories.audio)) {
            DH_LOG(u"OnDeviceChange: Failed to get Audio Devices!...Giving up!\n");
            return false;
        }
        lType = ClassifyStreamingInterface(categories, dnDevInst, kind == InterfaceKind::Render);
        if (lType == RKDM_DEV_TYPE_UNKNOWN) {
            EXPLORER_TRACE(u"OnDeviceChange: Unknown device type...Giving up!\n");
            return false;
        }
    }
    // Only the value 1 excludes the device; any other value lets it through.
    if (CDriverKeyValues(iface).Dword(kRegNoEnum) == 1u) {
        DH_LOG(u"OnDeviceChange: PelloraNoEnum Flag Set! Exiting...\n");
        return false;
    }
    // The failure path below relies on InsertNew leaving the new record current, since
    // RemoveCurrentDevice removes the current record.
    FullLUIDListMember* pRecord = devices.InsertNew(m_pStore->NextId(), dnDevInst);
    if (!pRecord) {
        DH_LOG(u"OnDeviceChange: Failed to Allocate new record for capture device!...Giving up!\n");
        return false;
    }
    if (!SetupDevice(*m_pStore, *pRecord, iface, lType)) {
        RemoveCurrentDevice(*m_pStore);
        DH_LOG(u"OnDeviceChange: Failed to Setup capture Device!...Giving up!\n");
        return false;
    }
    // The record becomes valid only after setup, so the following call registers a removal
    // notification for it.
    pRecord->bValid = true;
    SetupDevicesForMonitor(true);
    return true;
}

FullLUIDListMember* CDevExplorer::FindRemovedRecord(const DEV_BROADCAST_HDR& data) {
    CFullDeviceList& devices = m_pStore->devices;
    switch (data.dbch_devicetype) {
    case DBT_DEVTYP_HANDLE:
        // Handle events come from the per-device registrations made by SetupDevicesForMonitor.
        return devices.FindByNotifyHandle(reinterpret_cast<const DEV_BROADCAST_HANDLE&>(data).dbch_hdevnotify);
    case DBT_DEVTYP_DEVNODE:
        // The devnode record is read through the local layout that matches DBT_DEVTYP_DEVNODE.
        return devices.FindByDevInst(reinterpret_cast<const DevBroadcastDevnode&>(data).dbcd_devnode);
    case DBT_DEVTYP_DEVICEINTERFACE: {
        // A removed interface of a watched class names its record directly.
        const WCHAR* pszPath = EventInterfacePath(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W&>(data));
        return pszPath ? devices.FindByPath(pszPath) : nullptr;
    }
    default:
        return nullptr;
    }
}

bool CDevExplorer::OnRemoval(WPARAM wEvent, const DEV_BROADCAST_HDR& data) {
    // Any event other than DBT_DEVICEREMOVECOMPLETE is handled as a pending removal.
    const bool bComplete = wEvent == DBT_DEVICEREMOVECOMPLETE;
    const DWORD dwType = data.dbch_devicetype;
    if (dwType != DBT_DEVTYP_HANDLE && dwType != DBT_DEVTYP_DEVNODE && dwType != DBT_DEVTYP_DEVICEINTERFACE) {
        DH_LOG(bComplete ? u"OnDeviceChange: Wrong DevBH type for DBT_DEVICEREMOVECOMPLETE...\n"
                         : u"OnDeviceChange: Wrong DevBH type for DBT_DEVICEREMOVEPENDING...\n");
        return false;
    }
    CMutexLock lock(m_hDevListsMutex, m_dwLockTimeoutMs);
    if (!lock.Owns()) {
        DH_LOG(bComplete ? u"OnDeviceChange: Failed to get mutex. Ignoring DBT_DEVICEREMOVECOMPLETE notification\n"
                         : u"OnDeviceChange: Failed to get mutex. Ignoring DBT_DEVICEREMOVEPENDING notification\n");
        return false;
    }
    FullLUIDListMember* pRecord = FindRemovedRecord(data);
    // An event for a device that has no record changes nothing.
    if (!pRecord) return false;
    if (!bComplete) {
        // Hidden from queries until it completes or comes back.
        pRecord->bRemovePending = true;
        // A pending removal only hides the record, so the client is not notified.
        return false;
    }
    // This relies on the lookup in FindRemovedRecord having left the devices cursor on pRecord.
    RemoveCurrentDevice(*m_pStore);
    return true;
}

LRESULT CDevExplorer::OnPowerBroadcast(UINT, WPARAM wParam, LPARAM) {
    EXPLORER_TRACE(u"OnPowerBroadCast: Entering...\n");
    switch (wParam) {
    // A suspend query is always granted.
    case PBT_APMQUERYSUSPEND:
        return TRUE;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND:
        // The refresh result is ignored; the client is told with TRUE that IDs were numbered anew,
        // even if the refresh failed.
        Refresh(-1);  // devices may have come or gone while asleep
        if (m_pCallback) m_pCallback->OnDeviceListChanged(TRUE);
        return FALSE;
    default:
        return FALSE;
    }
}
