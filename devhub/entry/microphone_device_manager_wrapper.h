// The public microphone object: forwards each call to the core or to the
// microphone device-type manager, turns every result into 0 or -1, and fans
// the manager's notifications out to any number of client sinks.
#pragma once

#include "devhub/audio/microphone_device_manager_interface.h"
#include "devhub/entry/client_sinks.h"
#include "devhub/support/rk_device_manager.h"
#include "include/devhub.h"

// Made and destroyed by the factory. The sink list is guarded; notifications
// walk a copy of it, skipping sinks removed meanwhile, so a sink may
// unregister sinks from inside a notification.
class CMicrophoneDeviceManagerWrapper final : public IOrvMicrophoneDevice, public IMicrophoneDeviceManagerCallback {
public:
    // The core is borrowed and must outlive this object.
    explicit CMicrophoneDeviceManagerWrapper(IRKDeviceManager* pDeviceManager);
    // Unregisters from the manager first, so the manager never calls a freed
    // object.
    ~CMicrophoneDeviceManagerWrapper();
    // The factory's way to free it: a sink may have it released from inside
    // one of its calls, and then it goes once that call has returned.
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
    IMicrophoneDeviceManager* Manager();
    void Detach();
    template <typename Fn>
    void RelayToSinks(Fn&& fn);

    IRKDeviceManager* m_pDeviceManager;
    bool m_bBound = false;  // a sink was registered once: the slots work
    CClientSinks<IMicrophoneDeviceManagerCallback> m_sinks;
};
