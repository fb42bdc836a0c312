// The core device manager's own copy of the device list: one CDeviceInfo per
// device keyed by device ID, four class lists, the comparison of successive
// device list images into arrival and removal reports, per-device removal
// notifications, and kernel-streaming access to a device by its ID.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "devhub/core/device_info.h"
#include "devhub/core/device_info_map_callback.h"
#include "devhub/core/ks_callback_list.h"
#include "devhub/support/ks_dev_manager.h"
#include "devhub/support/pnp_wnd.h"
#include "platform/types/wintypes.h"

// Every operation takes the map's lock (a recursive mutex, unlimited wait).
// Reports to the callback are collected under that lock and made after it is
// released, so the receiver may take its own lock first on every path.
// Device objects and listeners leave the map under the lock but are ended
// after it is released: their threads' callbacks may be waiting for it. A
// caller that holds a lock of its own hands in a Retired to end them once it
// has released that lock too.
// Initialize, Uninitialize and the window's handler run on the client
// thread; CopySharedMemory on the core's update thread or the client thread.
// Running out of memory is answered, never thrown: a device that cannot be
// inserted is left out and not reported (a later copy brings it in).
class CDeviceInfoMap : public IKSDevManager, public IKSDevManagerCallback, public CPnPWnd {
    using DeviceTable = std::unordered_map<LONG, std::unique_ptr<CDeviceInfo>>;

public:
    // What left the map under its lock. Destroying it ends the devices'
    // event listeners, waiting for their callbacks: do it without holding a
    // lock that such a callback may take.
    struct Retired {
        DeviceTable devices;
        KsEventListeners listeners;
    };

    CDeviceInfoMap();
    ~CDeviceInfoMap() override;

    HRESULT Initialize(IDeviceInfoMapCallback* pCallback, LONG lDeviceTypes);
    // Without pRetired the devices are ended before it returns.
    HRESULT Uninitialize(Retired* pRetired = nullptr);
    // Takes a device list image (header and records). Into an empty map it
    // builds the list, and with bNotify reports a list reset followed by every
    // device's arrival; into a filled map it reports removals, then arrivals.
    // Only whole records count: into an empty map an image whose record
    // bytes are not whole records adds nothing; a merge takes its whole
    // records. A negative byte size is refused (E_INVALIDARG). Removed devices
    // go to pRetired when given.
    HRESULT CopySharedMemory(const void* pImage, BOOL bNotify, Retired* pRetired = nullptr);
    // Forgets every device without any report (the list was renumbered).
    void Empty(Retired* pRetired = nullptr);
    // Number of devices known, of every class.
    LONG DeviceTotal();

    HRESULT GetDeviceCount(LONG lDeviceClass, LONG* plCount);
    HRESULT GetDeviceByIndex(LONG lDeviceClass, LONG lIndex, LONG* plDeviceId);
    // The string queries copy into pszBuffer, whose capacity in words is
    // *pdwWordCount, and set *pdwWordCount to the length without terminator.
    // A buffer too small for the string and its terminator is refused with
    // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) and the needed capacity.
    HRESULT GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount);
    HRESULT GetDevicePath(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount);
    HRESULT GetPnPId(LONG lDeviceId, WCHAR* pszBuffer, DWORD* pdwWordCount);
    HRESULT GetDeviceType(LONG lDeviceId, LONG* plOemType);
    HRESULT RegisterForPNPEvents(LONG lDeviceId);
    HRESULT DeregisterPNPEvents(LONG lDeviceId);
    HRESULT GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse);

    // IKSDevManager.
    LONG RegisterCallback(IKSDevManagerCallback* pCallback) override;
    LONG UnregisterCallback(IKSDevManagerCallback* pCallback) override;
    LONG QueryEventSetSupport(LONG lDeviceId, const GUID* pSet) override;
    LONG QueryEventSupport(LONG lDeviceId, const GUID* pSet, ULONG ulEventId) override;
    LONG EnableEvent(LONG lDeviceId, const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData, BYTE bFlag,
                     CKsEventListener** ppListener) override;
    LONG DisableEvent(LONG lDeviceId, CKsEventListener* pListener) override;
    LONG QueryPropertySetSupport(LONG lDeviceId, const GUID* pSet) override;
    LONG GetPropertyAccessFlags(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulFlags) override;
    LONG GetPropertyPageClsid(LONG lDeviceId, const GUID* pSet, GUID* pClsid) override;
    LONG GetPropertyDescription(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                void** ppData) override;
    LONG GetPropertyDefaultValues(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                  void** ppData) override;
    LONG AccessProperty(LONG lDeviceId, ULONG ulInSize, void* pIn, ULONG ulOutSize, void* pOut,
                        ULONG* pulReturned) override;
    LONG GetPropertyRange(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, LONG* plMin, LONG* plMax,
                          LONG* plStep, LONG* plDefault) override;
    LONG GetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void* pData) override;
    LONG SetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG ulSize, const void* pData) override;
    LONG GetDeviceHandle(LONG lDeviceId, HANDLE* phDevice) override;
    LONG GetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG* plValue, ULONG* pulFlags,
                          ULONG* pulCapabilities) override;
    LONG SetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG lValue, ULONG ulFlags) override;

    // IKSDevManagerCallback: a device object's listener fired.
    LONG OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                   void* pData) override;

    // CPnPWnd: per-device removal notifications.
    LRESULT OnDeviceChange(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    // One report to the callback, made after the lock is released.
    struct Report {
        enum class Kind { kReset, kArrival, kRemoval, kPnPEvent } kind;
        LONG lDeviceId;
        LONG lDeviceClass;
        LONG lEvent;
    };
    using Reports = std::vector<Report>;

    bool IsInitialized();
    HRESULT CopyImageBytes(const void* pImage);
    HRESULT BuildFromImage(BOOL bNotify, Reports* pReports);
    HRESULT MergeImage(Reports* pReports, Retired* pRetired);
    bool AddDevice(const RKDeviceInfoRecord& record);
    bool AddReportedDevice(const RKDeviceInfoRecord& record, Reports* pReports);
    void RetireAll(Retired* pRetired, DeviceTable* pLocal);
    bool MakeRoomToRetire(size_t nDevices, Retired* pRetired);
    void RemoveDevice(LONG lDeviceId, Reports* pReports, Retired* pRetired);
    DeviceTable TakeAllDevices();
    void Deliver(const Reports& reports);
    const RKDeviceInfoRecord* ImageRecords(size_t* pCount) const;
    CDeviceInfo* Find(LONG lDeviceId) const;
    std::vector<LONG>* ClassList(LONG lDeviceClass);
    HRESULT CopyString(const WCHAR* pszSource, WCHAR* pszBuffer, DWORD* pdwWordCount);
    LONG FindRegisteredDevice(HDEVNOTIFY hDevNotify) const;
    void HandleDeviceEvent(LONG lDeviceId, LONG lEvent, Reports* pReports, Retired* pRetired);
    void ReturnListeners(LONG lDeviceId, Retired* pRetired);
    template <typename Fn>
    LONG WithKsDevice(LONG lDeviceId, Fn&& fn);

    HANDLE m_hDevListsMutex;
    bool m_bInitialized = false;
    IDeviceInfoMapCallback* m_pCallback = nullptr;
    LONG m_lDeviceTypes = 0;

    // The copy of the last image: version, used bytes, buffer and capacity.
    LONG m_lImageVersion = 0;
    size_t m_cbImageUsed = 0;
    std::unique_ptr<BYTE[]> m_pImage;
    size_t m_cbImageCapacity = 0;

    DeviceTable m_devices;
    std::vector<LONG> m_deviceOrder;  // insertion order
    std::vector<LONG> m_classLists[4];  // video (maker's only), microphone, speaker, HID
    std::vector<LONG> m_pnpList;        // IDs with a RegisterForPNPEvents
    // Devices removed by their own removal notification. IDs are not reused
    // until the list is renumbered (and the map emptied), so an older image
    // copied later must not bring them back.
    std::unordered_set<LONG> m_removedByNotification;
    // Numbers the merges, so that a device can be marked as present in the
    // current one without a set that would need memory.
    ULONG m_ulMergeNumber = 0;

    // Has its own lock: listener threads report through it without the map's.
    CKsCallbackList m_ksCallbacks;
};
