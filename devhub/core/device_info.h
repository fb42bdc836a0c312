// The device map's entry for one device: its description record, its class,
// its per-device removal registration and its kernel-streaming object.
#pragma once

#include <memory>
#include <utility>

#include "devhub/camera/ks_device.h"
#include "devhub/support/ks_dev_manager_callback.h"
#include "devhub/discovery/rk_device_info_record.h"
#include "platform/types/wintypes.h"

// Lives in the device map, which calls it under the map's lock.
class CDeviceInfo {
public:
    explicit CDeviceInfo(const RKDeviceInfoRecord& record);
    // Deletes the device object (ending its listeners) and drops the
    // registration.
    ~CDeviceInfo();
    CDeviceInfo(const CDeviceInfo&) = delete;
    CDeviceInfo& operator=(const CDeviceInfo&) = delete;

    const RKDeviceInfoRecord& Record() const { return m_record; }
    LONG DeviceId() const { return m_record.lDeviceId; }
    LONG DeviceClass() const { return m_lDeviceClass; }
    // The only part of a known device that a newer image changes.
    void RefreshExclusions(const RKDeviceInfoRecord& record);
    // Marks the device as present in merge ulMerge; false when it already was
    // (the image lists it twice).
    bool MarkSeenInMerge(ULONG ulMerge) { return std::exchange(m_ulSeenInMerge, ulMerge) != ulMerge; }
    bool SeenInMerge(ULONG ulMerge) const { return m_ulSeenInMerge == ulMerge; }

    // Counts one more interest in removal events; the first registers a
    // handle notification for hWnd. S_OK, or E_FAIL (count unchanged).
    HRESULT RegisterForPNPEvent(HWND hWnd);
    // Counts one interest less; the last drops the registration. A count of
    // 0 stays 0 and answers S_FALSE.
    HRESULT DeregisterPNPEvent();
    // Drops the registration whatever the count (the device is going).
    void DropPNPRegistration();
    HDEVNOTIFY NotificationHandle() const { return m_hDevNotify; }
    LONG RegistrationCount() const { return m_lRegistrationCount; }

    // The device object, created on first use for cameras, microphones and
    // speakers; null for other devices or when it cannot be created.
    CKsDevice* GetKsDevice(IKSDevManagerCallback* pCallback);
    void StartEventListeners();
    // The device object's listeners, lent out to be stopped without the
    // map's lock, and taken back (see CKsDevice). Empty without an object.
    KsEventListeners DetachEventListeners();
    void AttachEventListeners(KsEventListeners* pListeners);

private:
    RKDeviceInfoRecord m_record;
    LONG m_lRegistrationCount = 0;
    HDEVNOTIFY m_hDevNotify = nullptr;
    LONG m_lDeviceClass;
    ULONG m_ulSeenInMerge = 0;
    std::unique_ptr<CKsDevice> m_pKsDevice;
};
