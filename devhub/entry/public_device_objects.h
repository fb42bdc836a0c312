// Creation of the public camera and microphone objects that the factory
// hands out beside the device-manager object.
#pragma once

#include "devhub/support/rk_device_manager.h"
#include "include/devhub.h"

// Each returns a new object bound to the core, or null when it cannot be
// made (or this build has none of that kind). Destroy accepts null.
IOrvVideoDevice* CreateVideoDeviceObject(IRKDeviceManager* pDeviceManager);
void DestroyVideoDeviceObject(IOrvVideoDevice* pDevice);
IOrvMicrophoneDevice* CreateMicrophoneDeviceObject(IRKDeviceManager* pDeviceManager);
void DestroyMicrophoneDeviceObject(IOrvMicrophoneDevice* pDevice);
