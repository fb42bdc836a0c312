/*
 * Keeps one device's entry: its copy of the image record, its class derived from the explorer
 * type, and a counted device-handle registration for removal events. It also holds a
 * kernel-streaming device object that is created on first need. The handle is registered when the
 * count goes from 0 to 1. It is dropped when the count returns to 0, or on DropPNPRegistration or
 * destruction, whatever the count. The listener calls only forward to the device object and do
 * nothing without one.
 */
#include "devhub/core/device_info.h"

#include <cstring>
#include <new>

#include "devhub/support/debug_log.h"
#include "devhub/core/device_class.h"
#include "devhub/support/device_notifications.h"
#include "platform/devnotify/dbt.h"
#include "platform/windows/winuser.h"

CDeviceInfo::CDeviceInfo(const RKDeviceInfoRecord& record)
    : m_record(record), m_lDeviceClass(DeviceClassFromExplorerType(record.lDeviceType)) {
    // The record comes from an image another component wrote: a string that
    // fills its field must end there, not run on into the next field.
    m_record.szFriendlyName[kDeviceStringChars - 1] = 0;
    m_record.szPnPId[kDeviceStringChars - 1] = 0;
    m_record.szDevicePath[kDeviceStringChars - 1] = 0;
}

CDeviceInfo::~CDeviceInfo() {
    // The device object is deleted before the registration is dropped.
    m_pKsDevice.reset();
    DropPNPRegistration();
}

// Name, path, id and class stay as first recorded; only the two exclusion arrays follow the newer
// record.
void CDeviceInfo::RefreshExclusions(const RKDeviceInfoRecord& record) {
    std::memcpy(m_record.alExclusionIds, record.alExclusionIds, sizeof(m_record.alExclusionIds));
    std::memcpy(m_record.alExclusionIds2, record.alExclusionIds2, sizeof(m_record.alExclusionIds2));
}

HRESULT CDeviceInfo::RegisterForPNPEvent(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        DH_LOG(u"CDeviceInfo::RegisterForPNPEvent() - !::IsWindow(hWnd)");
        return E_FAIL;
    }
    // Only the first interest opens a handle notification; later ones just count. On any failure
    // the count stays unchanged.
    if (m_lRegistrationCount == 0) {
        HDEVNOTIFY hDevNotify = nullptr;
        const HRESULT hr = RegisterDeviceHandleNotification(hWnd, m_record.szDevicePath, &hDevNotify);
        // E_HANDLE means the device path could not be opened.
        if (hr == E_HANDLE) {
            DH_LOG(u"CDeviceInfo::RegisterForPNPEvent() - failed to CreateFile: INVALID_HANDLE_VALUE");
            return E_FAIL;
        }
        if (FAILED(hr) || hDevNotify == nullptr) {
            DH_LOG(u"CDeviceInfo::RegisterForPNPEvent() - !m_hDevNotify");
            return E_FAIL;
        }
        m_hDevNotify = hDevNotify;
    }
    ++m_lRegistrationCount;
    return S_OK;
}

HRESULT CDeviceInfo::DeregisterPNPEvent() {
    if (m_lRegistrationCount <= 0) return S_FALSE;
    if (--m_lRegistrationCount == 0) DropPNPRegistration();
    return S_OK;
}

// Resets the count to 0 even when several interests remain. A second call finds a null handle and
// only rewrites the zeros.
void CDeviceInfo::DropPNPRegistration() {
    if (m_hDevNotify != nullptr) UnregisterDeviceNotification(m_hDevNotify);
    m_hDevNotify = nullptr;
    m_lRegistrationCount = 0;
}

CKsDevice* CDeviceInfo::GetKsDevice(IKSDevManagerCallback* pCallback) {
    // pCallback is used only when the object is made. If the allocation fails, null is returned
    // and the next call tries again.
    if (!m_pKsDevice && DeviceClassHasKsDevice(m_lDeviceClass)) {
        m_pKsDevice.reset(new (std::nothrow) CKsDevice(m_record.szDevicePath, pCallback, m_record.lDeviceId));
    }
    return m_pKsDevice.get();
}

void CDeviceInfo::StartEventListeners() {
    if (m_pKsDevice) m_pKsDevice->StartEventListeners();
}

KsEventListeners CDeviceInfo::DetachEventListeners() {
    return m_pKsDevice ? m_pKsDevice->DetachEventListeners() : KsEventListeners{};
}

void CDeviceInfo::AttachEventListeners(KsEventListeners* pListeners) {
    if (m_pKsDevice) m_pKsDevice->AttachEventListeners(pListeners);
}
