// Creation of the device-type managers (camera, microphone, speaker) that
// the core device manager hands out on request.
#pragma once

#include "devhub/support/ks_device_type_manager.h"
#include "devhub/support/rk_device_manager.h"

// The two faces of a new device-type manager: what the core keeps and
// relays events to, and the type interface (IVideoDeviceManager,
// IMicrophoneDeviceManager or ISpeakerDeviceManager) that callers get.
struct DeviceTypeManagerObjects {
    IKsDeviceTypeManager* pKsManager = nullptr;
    void* pTypeInterface = nullptr;
};

// Creates the manager of lDeviceType (DT_VIDEO, DT_MICROPHONE or
// DT_SPEAKER) bound to pCore, on the calling thread (which then owns its
// callback window). S_OK; E_FAIL when it could not be made (also while this
// build has no manager of that class); E_INVALIDARG for another class.
HRESULT CreateDeviceTypeManager(LONG lDeviceType, IRKDeviceManager* pCore, DeviceTypeManagerObjects* pObjects);
