// The device map's per-device removal notifications: registration and the
// window's handler.
#include <algorithm>
#include <cstddef>

#include "devhub/support/debug_log.h"
#include "devhub/core/device_info_map.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/support/try_allocate.h"
#include "devhub/support/rk_device_manager_callback.h"
#include "platform/devnotify/dbt.h"

namespace {

LONG PnPEventCode(WPARAM wParam) {
    switch (wParam) {
        case DBT_DEVICEQUERYREMOVE: return RKDM_PNP_QUERY_REMOVE;
        case DBT_DEVICEQUERYREMOVEFAILED: return RKDM_PNP_QUERY_REMOVE_FAILED;
        case DBT_DEVICEREMOVEPENDING: return RKDM_PNP_REMOVE_PENDING;
        case DBT_DEVICEREMOVECOMPLETE: return RKDM_PNP_REMOVE_COMPLETE;
        default: return 0;
    }
}

// The registration a handle event names, or null when lParam is not one.
HDEVNOTIFY NotificationOf(LPARAM lParam) {
    const auto* pHeader = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (pHeader == nullptr || pHeader->dbch_devicetype != DBT_DEVTYP_HANDLE) return nullptr;
    if (pHeader->dbch_size < offsetof(DEV_BROADCAST_HANDLE, dbch_eventguid)) return nullptr;
    return reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lParam)->dbch_hdevnotify;
}

}  // namespace

HRESULT CDeviceInfoMap::RegisterForPNPEvents(LONG lDeviceId) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::RegisterForPNPEvents() - failed  m_DeviceInfoMap.Lookup - device ID: ",
                     lDeviceId);
        return E_INVALIDARG;
    }
    // Room in the list first: a registration made and then not listed would
    // never be found by its events.
    const bool bListed = std::find(m_pnpList.begin(), m_pnpList.end(), lDeviceId) != m_pnpList.end();
    if (!bListed && !TryAllocate([&] { ReserveOneMore(&m_pnpList); })) {
        DH_LOG_VALUE(u"CDeviceInfoMap::RegisterForPNPEvents() - failed  AddToDeviceNotificationArray - device ID: ",
                     lDeviceId);
        return E_FAIL;
    }
    const HRESULT hr = pInfo->RegisterForPNPEvent(GetHwnd());
    if (FAILED(hr)) return hr;
    if (!bListed) m_pnpList.push_back(lDeviceId);
    return S_OK;
}

HRESULT CDeviceInfoMap::DeregisterPNPEvents(LONG lDeviceId) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    CDeviceInfo* pInfo = Find(lDeviceId);
    if (pInfo == nullptr) {
        DH_LOG_VALUE(u"CDeviceInfoMap::DeregisterPNPEvents() - failed  m_DeviceInfoMap.Lookup - device ID: ",
                     lDeviceId);
        return E_INVALIDARG;
    }
    const HRESULT hr = pInfo->DeregisterPNPEvent();
    if (pInfo->RegistrationCount() == 0) std::erase(m_pnpList, lDeviceId);
    return hr;
}

LONG CDeviceInfoMap::FindRegisteredDevice(HDEVNOTIFY hDevNotify) const {
    for (LONG lDeviceId : m_pnpList) {
        const CDeviceInfo* pInfo = Find(lDeviceId);
        if (pInfo != nullptr && pInfo->NotificationHandle() == hDevNotify) return lDeviceId;
    }
    return 0;
}

// A query-remove lends the listeners out to pRetired: they are stopped once
// the lock is released, then given back (ReturnListeners).
void CDeviceInfoMap::HandleDeviceEvent(LONG lDeviceId, LONG lEvent, Reports* pReports, Retired* pRetired) {
    CDeviceInfo* pInfo = Find(lDeviceId);
    const LONG lDeviceClass = pInfo->DeviceClass();
    if (lEvent == RKDM_PNP_QUERY_REMOVE) {
        pRetired->listeners = pInfo->DetachEventListeners();
    } else if (lEvent == RKDM_PNP_QUERY_REMOVE_FAILED) {
        pInfo->StartEventListeners();
    } else {
        // Without the note an older image could bring the device back; it
        // goes all the same.
        if (!TryAllocate([&] { m_removedByNotification.insert(lDeviceId); })) {
            DH_LOG_VALUE(u"CDeviceInfoMap::OnDeviceChange() - failed to note the removal - device ID: ", lDeviceId);
        }
        RemoveDevice(lDeviceId, pReports, pRetired);
    }
    pReports->push_back({Report::Kind::kPnPEvent, lDeviceId, lDeviceClass, lEvent});
}

void CDeviceInfoMap::ReturnListeners(LONG lDeviceId, Retired* pRetired) {
    if (pRetired->listeners.empty()) return;
    CMutexLock lock(m_hDevListsMutex);
    // A device gone meanwhile leaves them to be destroyed with pRetired.
    if (CDeviceInfo* pInfo = Find(lDeviceId)) pInfo->AttachEventListeners(&pRetired->listeners);
}

LRESULT CDeviceInfoMap::OnDeviceChange(UINT /*uMsg*/, WPARAM wParam, LPARAM lParam) {
    const LONG lEvent = PnPEventCode(wParam);
    const HDEVNOTIFY hDevNotify = lEvent != 0 ? NotificationOf(lParam) : nullptr;
    if (hDevNotify == nullptr) return TRUE;
    Reports reports;
    Retired retired;
    LONG lDeviceId = 0;
    {
        CMutexLock lock(m_hDevListsMutex);
        if (!m_bInitialized) return TRUE;
        lDeviceId = FindRegisteredDevice(hDevNotify);
        // Room for what the event can change, so that handling it cannot fail half-way.
        if (lDeviceId == 0 || !MakeRoomToRetire(1, &retired) || !TryAllocate([&] { reports.reserve(2); })) {
            return TRUE;
        }
        HandleDeviceEvent(lDeviceId, lEvent, &reports, &retired);
    }
    for (auto& listener : retired.listeners) listener->Stop();
    ReturnListeners(lDeviceId, &retired);
    retired = {};
    Deliver(reports);
    return TRUE;
}
