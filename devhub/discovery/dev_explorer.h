// The library's view of the machine's devices: enumerates kernel-streaming
// capture and render interfaces and HID interfaces into device records with
// IDs, types, names, grouping parents and exclusions, answers queries over
// them, and keeps them current from device and power notifications received
// on its hidden window.
//
// Initialize, Uninitialize and the notification handlers run on the thread
// that owns the window (the client thread). The queries may be called from
// any thread: every record access takes the device-lists lock, waiting at
// most 5000 ms; an operation that cannot get it is logged and dropped.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "devhub/support/pnp_wnd.h"
#include "devhub/discovery/dev_explorer_callback.h"
#include "devhub/discovery/device_interface_ref.h"
#include "devhub/discovery/device_lists.h"
#include "devhub/discovery/explorer_device_types.h"
#include "devhub/discovery/rk_device_info_record.h"

// Answer of a list query whose buffer is too small: the needed count has been
// returned. Positive, so a plain FAILED() test lets it pass.
inline constexpr HRESULT RKDM_BUFFER_TOO_SMALL = 122;

inline constexpr DWORD kDevListsLockTimeoutMs = 5000;

struct CategorySets;
struct DEV_BROADCAST_HDR;
struct DEV_BROADCAST_DEVICEINTERFACE_W;

struct InterfaceItem;

class CDevExplorer : public CPnPWnd {
public:
    CDevExplorer();
    ~CDevExplorer() override;

    // Creates the window and the lock, starts monitoring and enumerates all
    // devices. The callback is borrowed until Uninitialize.
    HRESULT Initialize(IDevExplorerCallback* pCallback, BOOL bMonitorAllInterfaces);
    // Stops notifications and destroys the window; the records stay. S_OK.
    HRESULT Uninitialize();

    // Low 16 bits nonzero: full enumeration, numbering devices from 1 (the
    // previous lists stay if it fails). Zero: re-enumeration that keeps the
    // records still present and drops the others. Until a full enumeration
    // has succeeded there are no lists to keep: an interface class whose
    // devices cannot be opened is then left out, the others listed.
    HRESULT Refresh(BOOL bFull);
    // 0..9 and negative values filter the list query by OEM type, 10 lets all
    // through, above 10 is E_INVALIDARG.
    HRESULT SetOEMTypeFilter(LONG lOemType);

    // IDs of the visible devices of a type (RKDM_DEV_TYPE_ALL for all), newest
    // first. *pdwCount: capacity in, written out. RKDM_BUFFER_TOO_SMALL with
    // *pdwNeeded when the capacity is too small.
    HRESULT EnumerateLUIDs(LONG lType, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded);
    // The full description of one visible device; E_FAIL for any other ID.
    HRESULT GetLUIDInfo(LONG lId, RKDeviceInfoRecord* pInfo);
    // The visible siblings that exclude the device, one per excluded type.
    HRESULT GetDeviceExclusions(LONG lId, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded);
    // The visible devices grouped under a parent record. Parent 0: none.
    HRESULT GetChildren(LONG lParentId, DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded);

    LRESULT OnDeviceChange(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnPowerBroadcast(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CDevExplorerTestPeer;

    // Enumeration.
    HRESULT RefreshLocked(bool bFull);
    HRESULT WalkCaptureOrRender(CDeviceStore& store, const GUID& interfaceClass, bool bRender,
                                const CategorySets& categories);
    HRESULT WalkHid(CDeviceStore& store);
    using InterfaceVisitor = std::function<HRESULT(InterfaceItem& item, HDEVINFO hDevInfo)>;
    HRESULT ForEachUnseenInterface(CDeviceStore& store, const GUID& interfaceClass, const InterfaceVisitor& pfnVisit);
    bool KeepSeenInterface(CDeviceStore& store, const WCHAR* pszDevicePath);
    HRESULT AddInterface(CDeviceStore& store, const DeviceInterfaceRef& iface, LONG lType, bool bHid);
    void MarkAllStale(bool bStale);
    bool RemoveCurrentDevice(CDeviceStore& store);
    void CleanUpRescan();

    // Queries.
    bool MatchesListQuery(const FullLUIDListMember& record, LONG lType) const;
    void FillInfo(const FullLUIDListMember& record, RKDeviceInfoRecord* pInfo) const;
    DWORD CollectExclusions(const FullLUIDListMember& record, DWORD dwCapacity, LONG* plIds);

    // Monitoring.
    void StartMonitor();
    void StopMonitor();
    void SetupDevicesForMonitor(bool bMonitor);
    bool OnInterfaceArrival(const DEV_BROADCAST_DEVICEINTERFACE_W& data);
    bool AddArrivedInterface(const DeviceInterfaceRef& iface, InterfaceKind kind);
    bool OnRemoval(WPARAM wEvent, const DEV_BROADCAST_HDR& data);
    FullLUIDListMember* FindRemovedRecord(const DEV_BROADCAST_HDR& data);

    std::unique_ptr<CDeviceStore> m_pStore;
    bool m_bListed = false;  // a full enumeration has succeeded
    HANDLE m_hDevListsMutex = nullptr;
    DWORD m_dwLockTimeoutMs = kDevListsLockTimeoutMs;
    std::atomic<LONG> m_lOemTypeFilter = kOemTypeFilterAll;
    IDevExplorerCallback* m_pCallback = nullptr;
    bool m_bMonitorAllInterfaces = false;
    HDEVNOTIFY m_hCaptureNotify = nullptr;
    HDEVNOTIFY m_hRenderNotify = nullptr;
    HDEVNOTIFY m_hAllInterfacesNotify = nullptr;
};
