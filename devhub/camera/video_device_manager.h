// The camera device-type manager: lists the core's cameras, reads and writes
// their properties by category through the device map, enables their events,
// tells whether a camera runs on the platform's generic camera driver and
// which program holds it, and passes arrivals, removals, list resets and the
// cameras' change events to its registered callbacks on the thread that
// created it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devhub/camera/video_device_manager_interface.h"
#include "devhub/support/ks_device_type_manager.h"
#include "devhub/support/registered_message_wnd.h"
#include "devhub/support/rk_device_manager.h"

// Made by the core on its client thread, which then owns the callback window
// and must dispatch messages for events to arrive. Kernel-streaming events
// arrive on listener threads and are only posted from there. Callbacks are
// called without any lock of the manager held, so a callback may hand work
// that calls the manager to another thread and wait for it; one that is
// unregistered from another thread is never called after its unregistration
// returned (which waits for a call to it under way on another thread). A
// callback may register or unregister callbacks, or have the manager
// released, from inside its call.
class CVideoDeviceManager final : public IVideoDeviceManager,
                                  public IKsDeviceTypeManager,
                                  public IRegisteredMessageCallback,
                                  public IDeepAccess {
public:
    // Bound when pCore is not null and gives its device map.
    explicit CVideoDeviceManager(IRKDeviceManager* pCore);
    CVideoDeviceManager(const CVideoDeviceManager&) = delete;
    CVideoDeviceManager& operator=(const CVideoDeviceManager&) = delete;

    // IVideoDeviceManager.
    LONG RegisterCallback(IVideoDeviceManagerCallback* pCallback) override;
    LONG UnregisterCallback(IVideoDeviceManagerCallback* pCallback) override;
    LONG GetDeviceCount(LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG IsUvcDevice(LONG lDeviceId, BYTE* pbIsUvc) override;
    LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) override;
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
    // Names are copied only when their buffers hold them with a terminator;
    // otherwise nothing is written to either buffer, each count gets the
    // capacity its name needs and the answer is
    // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER).
    LONG GetDeviceOwnerApplication(LONG lDeviceId, BYTE* pbInUse, DWORD* pdwProcessId, WCHAR* pszAppName,
                                   DWORD* pdwAppNameCount, WCHAR* pszAppPath, DWORD* pdwAppPathCount) override;
    LONG Reserved17(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved18(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5, LONG l6, LONG l7) override;
    LONG Reserved19(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved20(LONG l1, LONG l2, LONG l3, LONG l4) override;
    LONG Reserved21(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5, LONG l6) override;
    LONG GetDeviceStatus(LONG lDeviceId, LONG* plWord7, LONG* plWord8, BYTE* pbByte2) override;
    LONG GetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG* plValue, ULONG* pulFlags,
                          ULONG* pulCapabilities) override;
    LONG SetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG lValue, ULONG ulFlags) override;
    LONG IsProcessOfCurrentUser(DWORD dwProcessId, BYTE* pbResult) override;

    // IKsDeviceTypeManager. Release takes the manager off the device map
    // first (waiting for a kernel-streaming event being reported to it), so
    // no listener thread reaches it afterwards.
    LONG OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                   void* pData) override;
    LONG Release() override;
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) override;
    LONG OnPowerEvent(LONG lFlags) override;
    LONG OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) override;
    LONG OnDeviceListReset() override;

    // IRegisteredMessageCallback: the callback window's messages.
    LRESULT OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // IDeepAccess.
    LONG GetDeviceStatusBlock(LONG lDeviceId, void* pBlock) override;

    // A number no other camera manager of this process had: a manager made
    // in place of a released one may have its address.
    ULONG Serial() const { return m_ulSerial; }

private:
    // A callback being called, and by which thread.
    struct CallInProgress {
        IVideoDeviceManagerCallback* pCallback;
        std::thread::id thread;
    };

    ~CVideoDeviceManager();

    bool IsBound() const { return m_pDeviceManager != nullptr && m_pKsDevManager != nullptr; }
    void Detach();
    template <typename Fn>
    void RelayToCallbacks(Fn&& fn);
    // Marks the callback as being called by this thread unless it was
    // unregistered or the manager released meanwhile; false then.
    bool BeginCall(IVideoDeviceManagerCallback* pCallback);
    void EndCall(IVideoDeviceManagerCallback* pCallback);
    void PostToWindow(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The driver's own sets (not category 3): one 32-bit value through a
    // KSP_NODE request on node 0.
    HRESULT AccessLong(LONG lDeviceId, const GUID& set, LONG lProperty, ULONG ulFlags, LONG* plValue);
    HRESULT ReadBlock(LONG lDeviceId, const GUID& set, ULONG ulProperty, void* pBlock, ULONG ulSize);
    void ApplyZoomLimits(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plMin, LONG* plMax, LONG* plStep,
                         LONG* plDefault);

    // Guards the callback list and the calls in progress; never held while a
    // callback runs.
    std::mutex m_callbacksLock;
    std::condition_variable m_callEnded;
    std::vector<IVideoDeviceManagerCallback*> m_callbacks;
    std::vector<CallInProgress> m_calls;
    IKSDevManager* m_pKsDevManager = nullptr;
    IRKDeviceManager* m_pDeviceManager = nullptr;
    std::unique_ptr<CRegisteredMessageWnd> m_pCallbackWnd;
    int m_nRelayDepth = 0;           // relays in progress
    bool m_bReleasePending = false;  // released while a relay was in progress
    const ULONG m_ulSerial;
};
