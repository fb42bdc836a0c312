#include "devhub/entry/public_device_objects.h"

// The camera and microphone objects join the library here. Until they do,
// asking for one fails honestly instead of handing out a stand-in.
IOrvVideoDevice* CreateVideoDeviceObject(IRKDeviceManager* /*pDeviceManager*/) { return nullptr; }

void DestroyVideoDeviceObject(IOrvVideoDevice* /*pDevice*/) {}

IOrvMicrophoneDevice* CreateMicrophoneDeviceObject(IRKDeviceManager* /*pDeviceManager*/) { return nullptr; }

void DestroyMicrophoneDeviceObject(IOrvMicrophoneDevice* /*pDevice*/) {}
