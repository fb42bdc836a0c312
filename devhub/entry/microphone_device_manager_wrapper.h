// The public microphone object: forwards each call to the core or to the
// microphone device-type manager, turns every result into 0 or -1, and fans
// the manager's notifications out to any number of client sinks.
#pragma once

#include <mutex>

#include "devhub/audio/microphone_device_manager_interface.h"
#include "devhub/entry/client_sinks.h"
#include "devhub/support/rk_device_manager.h"
#include "include/devhub.h"

// Made and destroyed by the factory. Any thread may call it: calls reach the
// manager one at a time. The sink list is guarded; notifications walk a copy
// of it, skipping sinks removed meanwhile, so a sink may unregister sinks or
// have the object released from inside a notification. No lock of the
// object is held while a sink runs, so a sink may hand work to another
// thread that calls the object and wait for it; it must not wait for a
// thread that gives the object back, which waits for the notification.
class CMicrophoneDeviceManagerWrapper final : public IOrvMicrophoneDevice, public IMicrophoneDeviceManagerCallback {
public:
    // The core is borrowed and must outlive this object.
    explicit CMicrophoneDeviceManagerWrapper(IRKDeviceManager* pDeviceManager);
    // Unregisters from the manager first, so the manager never calls a freed
    // object.
    ~CMicrophoneDeviceManagerWrapper();
    // The factory's way to free it: the manager's recording and polling stop
    // (they served only this object), a notification being delivered on
    // another thread is waited for, and from inside one of its own
    // notifications the object goes once that has returned.
    void Destroy();
    CMicrophoneDeviceManagerWrapper(const CMicrophoneDeviceManagerWrapper&) = delete;
    CMicrophoneDeviceManagerWrapper& operator=(const CMicrophoneDeviceManagerWrapper&) = delete;

    OrvResult RegisterCallback(IMicrophoneDeviceManagerCallback* pSink) override;
    OrvResult UnregisterCallback(IMicrophoneDeviceManagerCallback* pSink) override;
    OrvResult GetDeviceCount(OrvLong* plDeviceCount) override;
    OrvResult GetDeviceByIndex(OrvLong lDeviceIndex, OrvLong* plDeviceId) override;
    OrvResult GetDeviceVidPidRev(OrvLong lDeviceId, OrvULong* pVid, OrvULong* pPid, OrvULong* pRev) override;
    OrvResult GetDeviceFriendlyName(OrvLong lDeviceId, OrvWChar* pszFriendlyName,
                                    OrvULong* pdwFriendlyNameWordCount) override;
    OrvResult GetDevicePath(OrvLong lDeviceId, OrvWChar* pszDevicePath, OrvULong* pdwDevicePathWordCount) override;
    OrvResult GetDevicePropertyAccessType(OrvLong lDeviceId, OrvLong prop, OrvLong* plPropertyAccessType) override;
    OrvResult GetDevicePropertyAttributes(OrvLong lDeviceId, OrvLong prop, OrvLong* plMin, OrvLong* plMax,
                                          OrvLong* plStep, OrvLong* plDefault) override;
    OrvResult GetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong* plValue) override;
    OrvResult SetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong lValue) override;
    OrvResult EnableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) override;
    OrvResult DisableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) override;
    OrvResult GetDefaultDevice(OrvLong* plDeviceId) override;
    OrvResult Reserved(OrvLong lValue) override;

    // IMicrophoneDeviceManagerCallback: to every sink, in registration order.
    void OnDevicePropertyChanged(OrvLong lDeviceId, OrvLong prop, OrvLong value) override;
    void OnDeviceArrival(OrvLong lDeviceId) override;
    void OnDeviceRemoval(OrvLong lDeviceId) override;

private:
    template <typename Fn>
    OrvResult Forward(Fn&& fn);
    // The manager of the core, or null; under m_callLock.
    IMicrophoneDeviceManager* FindManager();
    // The bound manager, told of this object while it has sinks; under
    // m_callLock.
    IMicrophoneDeviceManager* Manager();
    void Detach();
    template <typename Fn>
    void RelayToSinks(Fn&& fn);

    IRKDeviceManager* m_pDeviceManager;
    // Held around every call into the manager, never while a sink runs.
    std::recursive_mutex m_callLock;
    bool m_bBound = false;  // a sink was registered once: the slots work
    IMicrophoneDeviceManager* m_pRegisteredWith = nullptr;  // the manager that calls this object
    CClientSinks<IMicrophoneDeviceManagerCallback> m_sinks;
};
