// The public device-manager object: answers a program's device queries by
// passing them to the shared core, and relays the core's device events to
// the event sinks the program registers.
#pragma once

#include <mutex>
#include <vector>

#include "devhub/support/rk_device_manager.h"
#include "devhub/support/rk_device_manager_callback.h"
#include "include/devhub.h"

// Made and destroyed by the factory. Queries run on the caller's thread;
// events arrive on the core's threads and reach the sinks there. Sinks are
// borrowed: once UnregisterEvents has returned, a sink is never called again,
// and a sink may register or unregister sinks, or have the object destroyed,
// from inside an event.
class CDeviceManagerWrapper final : public IOrvDeviceManager, public IRKDeviceManagerCallback {
public:
    // The core is borrowed; it must outlive this object.
    explicit CDeviceManagerWrapper(IRKDeviceManager* pDeviceManager);
    // Takes this object's registrations back from the core first, so that
    // the core, which may outlive it, never calls a freed object. Never while
    // this thread relays one of the object's events: see Destroy.
    ~CDeviceManagerWrapper();
    // Destroys the object; from inside one of its own events it stops
    // relaying at once and is freed when that event's relay returns.
    void Destroy();
    CDeviceManagerWrapper(const CDeviceManagerWrapper&) = delete;
    CDeviceManagerWrapper& operator=(const CDeviceManagerWrapper&) = delete;

    // IOrvDeviceManager. Results are 0 or the core's negative result.
    LONG RegisterEvents(IOrvDeviceManagerEvents* pEvents) override;
    // Removes the sink; when the last sink goes, this object's registrations
    // are taken back from the core (which stays initialised for the others).
    LONG UnregisterEvents(IOrvDeviceManagerEvents* pEvents) override;
    LONG Reserved3(LONG lParam) override;
    LONG Reserved6(LONG lParam1, LONG lParam2) override;
    LONG GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, ULONG* pdwFriendlyNameWordCount) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwDevicePathWordCount) override;
    LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) override;
    LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) override;

    // IRKDeviceManagerCallback: relayed to every sink, in registration order.
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) override;
    LONG OnPowerEvent(LONG lFlags) override;
    LONG OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) override;
    LONG OnDeviceListReset() override;

private:
    template <typename Fn>
    void RelayToSinks(Fn&& fn);
    void UnregisterFromCore(LONG lRegistrations);

    IRKDeviceManager* m_pDeviceManager;
    // Held while sinks are called (recursive: a sink may come back in), never
    // while the core is called.
    std::recursive_mutex m_sinksLock;
    std::vector<IOrvDeviceManagerEvents*> m_ppSinks;
    LONG m_lCoreRegistrations = 0;  // successful RegisterCallback calls
    // Relays in progress; they hold the sinks lock, so a nonzero count seen
    // under it means this thread is inside an event.
    int m_nRelayDepth = 0;
    bool m_bDestroyPending = false;
};
