// The public camera object: lists cameras, reads and writes their
// properties by category and number, enables their events, starts their
// property pages, moves a motorised head and passes the camera manager's
// events on to the client's sinks. Most slots go to the core's camera
// manager; image and lens controls of cameras on the generic driver go to
// the capture filter, the maker's extension units to the camera-control
// cache.
#pragma once

#include <atomic>

#include "devhub/camera/camera_control_cache.h"
#include "devhub/camera/video_device_manager_interface.h"
#include "devhub/entry/client_sinks.h"
#include "devhub/support/rk_device_manager.h"
#include "include/devhub.h"

// Made and destroyed by the factory. The camera manager is asked of the core
// afresh for every call (never kept: the core may release it), from the
// first RegisterCallback on; until then every slot that needs it answers -1.
// The object registers with a camera manager once and stays registered
// until it is destroyed (it tells its sinks nothing while it has none), so
// no call from a client's thread waits for an event being delivered.
// Sinks are borrowed; calls come from one client thread at a time; sink
// calls arrive on the thread that created the camera manager. A sink may
// register or unregister sinks, or have the object released, from inside
// its call, and may have another thread call the object while it waits.
class CVideoDeviceManagerWrapper final : public IOrvVideoDevice,
                                         public IVideoDeviceManagerCallback,
                                         public IDeepAccess {
public:
    // The core is borrowed and must outlive the object.
    explicit CVideoDeviceManagerWrapper(IRKDeviceManager* pDeviceManager);
    // Takes the object off the camera manager first.
    ~CVideoDeviceManagerWrapper();
    // Destroys the object; from inside one of its sinks' calls, once that
    // relay has returned (the object detaches at once and calls nobody more).
    void Destroy();
    CVideoDeviceManagerWrapper(const CVideoDeviceManagerWrapper&) = delete;
    CVideoDeviceManagerWrapper& operator=(const CVideoDeviceManagerWrapper&) = delete;

    // IOrvVideoDevice.
    LONG RegisterCallback(IVideoDeviceManagerCallback* pSink) override;
    LONG UnregisterCallback(IVideoDeviceManagerCallback* pSink) override;
    LONG GetDriverVersion(LONG lDeviceId, ULONG* pValue1, ULONG* pValue2, ULONG* pValue3, ULONG* pValue4) override;
    LONG GetDeviceCount(LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) override;
    LONG GetDeliveredFrameCount(LONG lDeviceId, LONG* plCount) override;
    LONG GetKsProperty(LONG lDeviceId, const OrvGuid* pSet, ULONG ulPropertyId, void* pBuffer, ULONG ulSize,
                       ULONG* pulReturned) override;
    LONG IsUvcDevice(LONG lDeviceId, BYTE* pbIsUvc) override;
    LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, ULONG* pdwFriendlyNameWordCount) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwDevicePathWordCount) override;
    LONG GetDevicePropertyAccessType(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plType) override;
    LONG IsDevicePropertySetSupported(LONG lDeviceId, LONG lCategory, BYTE* pbSupported) override;
    LONG IsDevicePropertySupported(LONG lDeviceId, LONG lCategory, LONG lProperty, BYTE* pbSupported) override;
    LONG GetDevicePropertyAttributes(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plMin, LONG* plMax,
                                     LONG* plStep, LONG* plDefault) override;
    LONG GetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plValue) override;
    LONG SetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG lValue) override;
    LONG EnableDevicePropertyEvents(LONG lDeviceId, LONG lEventType, LONG lEventId,
                                    CKsEventListener** ppListener) override;
    LONG DisableDevicePropertyEvents(LONG lDeviceId, CKsEventListener* pListener) override;
    LONG GetDeviceOwnerApplication(LONG lDeviceId, BYTE* pbInUse, ULONG* pdwProcessId, WCHAR* pszAppName,
                                   ULONG* pdwAppNameCount, WCHAR* pszAppPath, ULONG* pdwAppPathCount) override;
    LONG GetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG* plValue, ULONG* pulFlags,
                          ULONG* pulCapabilities) override;
    LONG SetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG lValue, ULONG ulFlags) override;
    LONG ShowPropertyPages(LONG lDeviceId) override;
    LONG IsEffectAvailable(LONG lDeviceId, const WCHAR* pszEffectName, LONG lReserved, BYTE* pbAvailable) override;
    LONG GetPackedSettingDefault(LONG lDeviceId, LONG* plByte0, LONG* plByte1, LONG* plByte2) override;
    LONG GetPackedSetting(LONG lDeviceId, LONG* plByte0, LONG* plByte1, LONG* plByte2) override;
    // Bytes outside 0 to 255 are refused (E_FAIL) rather than mixed into
    // their neighbours.
    LONG SetPackedSetting(LONG lDeviceId, LONG lByte0, LONG lByte1, LONG lByte2) override;
    LONG GetDeviceStatus(LONG lDeviceId, LONG* plWord7, LONG* plWord8, BYTE* pbByte2) override;
    LONG IsProcessOfCurrentUser(ULONG dwProcessId, BYTE* pbResult) override;
    LONG IsPanTiltSupported(LONG lDeviceId, BYTE* pbSupported) override;
    LONG MoveCamera(LONG lDeviceId, LONG lDirection) override;
    LONG IsPackedSettingSupported(LONG lDeviceId, BYTE* pbSupported) override;
    LONG IsPackedSettingV2Supported(LONG lDeviceId, BYTE* pbSupported) override;

    // IVideoDeviceManagerCallback: relayed to every sink in list order.
    LONG OnDevicePropertyEvent(LONG lDeviceId, LONG lEventType, LONG lEventId, LONG lReserved) override;
    LONG OnDeviceArrival(LONG lDeviceId) override;
    LONG OnDeviceRemoval(LONG lDeviceId) override;
    LONG OnDeviceListReset() override;

    // IDeepAccess.
    LONG GetDeviceStatusBlock(LONG lDeviceId, void* pBlock) override;

private:
    // The core's camera manager once bound, else null; registered with it
    // when it is not the one registered with before.
    IVideoDeviceManager* Manager();
    LONG RegisterWith(IVideoDeviceManager* pManager);
    bool IsRegisteredWith(IVideoDeviceManager* pManager) const;
    // The camera the cache is opened for next, so that its removal drops
    // what the cache holds.
    void UseCacheFor(LONG lDeviceId) { m_lCacheDeviceId.store(lDeviceId); }
    // The camera manager's answer as 0 or -1; -1 without the manager.
    template <typename Fn>
    LONG WithManager(Fn&& fn) {
        IVideoDeviceManager* pManager = Manager();
        return pManager != nullptr && fn(pManager) >= 0 ? 0 : -1;
    }
    void Detach();
    template <typename Fn>
    void RelayToSinks(Fn&& fn);
    bool IsUvc(LONG lDeviceId);
    // Vendor, product and revision, zeroed first; false on failure.
    bool ReadIds(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev);
    wstring16 DevicePathOf(LONG lDeviceId);
    // The form of the three-byte setting: property 4, 0, or -1 for none.
    LONG PackedSettingProperty(LONG lDeviceId);
    LONG ReadPackedSetting(LONG lDeviceId, bool bDefault, LONG* plByte0, LONG* plByte1, LONG* plByte2);

    IRKDeviceManager* m_pDeviceManager;
    bool m_bBound = false;  // the first RegisterCallback found the camera manager
    IVideoDeviceManager* m_pRegistered = nullptr;  // the camera manager this object is registered with
    ULONG m_ulRegisteredSerial = 0;                // and its serial (0: none)
    CCameraControlCache m_cache;
    std::atomic<LONG> m_lCacheDeviceId{0};
    CClientSinks<IVideoDeviceManagerCallback> m_sinks;
};
