// The library's one core object: owns the service helper (and through it the
// device explorer), the device map, the update thread, a hidden window for
// power events and the device-type managers, and relays device and power
// events to every registered callback.
#pragma once

#include <vector>

#include "devhub/core/device_info_map.h"
#include "devhub/core/device_info_map_callback.h"
#include "devhub/core/device_update_thread.h"
#include "devhub/support/ks_device_type_manager.h"
#include "devhub/support/pnp_wnd.h"
#include "devhub/core/core_device_manager.h"
#include "devhub/discovery/rk_service_helper_interfaces.h"

// Locks: the object lock (recursive, unlimited wait) guards the core's state
// and is held while events are relayed; the device map's lock is taken
// inside it, never the other way round. Device objects the map drops are
// ended (their listener threads joined) only after the object lock is
// released, so a kernel-streaming receiver may call the core. Initialize,
// Uninitialize and Release run on the client thread, which owns the hidden
// windows and must dispatch messages; the update thread copies and relays
// under the object lock.
//
// A receiver may call Release or Uninitialize from inside an event, on either
// thread: the call answers at once, nothing more is delivered, and the
// teardown (which waits for the update thread and destroys the windows) is
// finished on the client thread when it next dispatches messages.
class CDeviceManager : public IRKDeviceManager,
                       public IDeviceInfoMapCallback,
                       public CPnPWnd,
                       public IRKSericeHelperCallback,
                       private IDeviceUpdateTarget {
public:
    // Makes the service helper on Initialize; tests pass a fake.
    using ServiceHelperFactory = IRKSericeHelper* (*)();

    explicit CDeviceManager(ServiceHelperFactory createHelper = nullptr);
    ~CDeviceManager() override;
    // Destroys the object whatever its state (as DestroyCoreDeviceManager
    // does); from inside one of its events, once that has been relayed.
    void Discard();
    // Stops it at once and destroys it on the client thread when that next
    // dispatches messages (DestroyCoreDeviceManagerLater).
    void DiscardLater();

    // IRKDeviceManager.
    LONG Initialize(LONG lDeviceTypes) override;
    LONG Uninitialize() override;
    LONG Release() override;
    LONG Reserved3(LONG lParam) override;
    LONG RegisterCallback(IRKDeviceManagerCallback* pCallback) override;
    LONG UnregisterCallback(IRKDeviceManagerCallback* pCallback) override;
    LONG Reserved6(LONG lParam1, LONG lParam2) override;
    LONG GetDeviceTypeManager(LONG lDeviceType, void** ppManager) override;
    LONG ReleaseDeviceTypeManager(LONG lDeviceType, LONG lUnused) override;
    LONG GetKSDevManager(IKSDevManager** ppKsDevManager) override;
    LONG GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) override;
    LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) override;
    LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) override;
    LONG GetDeliveredFrameCount(LONG lDeviceId, LONG* plCount) override;
    LONG GetKsProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, void* pBuffer, ULONG ulSize,
                       ULONG* pulReturned) override;
    LONG GetDriverVersion(LONG lDeviceId, ULONG* pValue1, ULONG* pValue2, ULONG* pValue3, ULONG* pValue4) override;
    LONG Reserved19(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5) override;
    LONG Reserved20(LONG l1, LONG l2) override;
    LONG Reserved21(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved22(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved23(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse) override;
    LONG Reserved25(LONG l1, LONG l2) override;
    LONG Reserved26(LONG l1, LONG l2, LONG l3) override;
    LONG Reserved27(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved28(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG RegisterForPNPEvents(LONG lDeviceId) override;
    LONG DeregisterPNPEvents(LONG lDeviceId) override;
    LONG EnablePowerEvents() override;
    LONG DisablePowerEvents() override;
    LONG Reserved33(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved34(LONG l1) override;
    LONG Reserved35(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved36(LONG l1, LONG l2, LONG l3) override;
    LONG Reserved37(LONG l1, LONG l2, LONG l3) override;

    // IDeviceInfoMapCallback: the map's reports, relayed under the object lock.
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceClass) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceClass) override;
    LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceClass, LONG lEvent) override;
    LONG OnDeviceListReset() override;
    LONG ReleaseSharedMemory() override;

    // IRKSericeHelperCallback.
    HRESULT Reserved0() override { return S_OK; }
    HRESULT Reserved1() override { return S_OK; }
    HRESULT OnSharedMemoryChanged(void* pImage, BOOL bResetMap) override;

    // CPnPWnd: power broadcasts, and the teardown left by a call made inside
    // an event.
    LRESULT OnPowerBroadcast(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnReservedMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Tests shorten the update thread's settle delay.
    void SetUpdateSettleDelayForTesting(DWORD dwSettleDelayMs) {
        m_updateThread.SetSettleDelayForTesting(dwSettleDelayMs);
    }

private:
    struct TypeManager {
        LONG lDeviceType;
        IKsDeviceTypeManager* pKsManager;
        void* pTypeInterface;
    };
    // A teardown asked for inside an event, finished once it has been relayed.
    enum class PendingTeardown { kNone, kUninitialize, kRelease };

    void OnDeviceUpdateDue() override;
    HRESULT InitializeLocked(LONG lDeviceTypes);
    HRESULT CopyFirstImage();
    void GiveBackImage();
    void Teardown();
    void DeferTeardown(PendingTeardown teardown);
    void EndRelay();
    void ReleaseTypeManagers();
    LONG LockedReserved();
    template <typename Fn>
    void Relay(Fn&& fn);
    bool IsStillRegistered(IRKDeviceManagerCallback* pCallback) const;
    bool ReadMakerProperty(LONG lDeviceId, ULONG ulPropertyId, void* pOut, ULONG ulSize);
    void ParseVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev);

    HANDLE m_hObjectLock;
    CDeviceInfoMap m_DeviceInfoMap;
    ServiceHelperFactory m_createHelper;
    LONG m_lDeviceTypes = 0;
    std::vector<IRKDeviceManagerCallback*> m_callbacks;
    bool m_bInitialized = false;
    IRKSericeHelper* m_pRKServiceHelper = nullptr;
    void* m_pImage = nullptr;  // held from GetSharedMemory until given back
    bool m_bPowerEvents = false;
    std::vector<TypeManager> m_ksDeviceTypeManagerMap;  // creation order
    std::vector<TypeManager> m_releasedTypeManagers;    // by a Release inside an event
    // Relays in progress. They hold the object lock, so whoever sees a
    // nonzero count under that lock is inside an event on its own thread.
    int m_nRelayDepth = 0;
    PendingTeardown m_pendingTeardown = PendingTeardown::kNone;
    CDeviceUpdateThread m_updateThread;
};
