#include "devhub/entry/public_device_objects.h"

#include <new>

#include "devhub/entry/video_device_manager_wrapper.h"

IOrvVideoDevice* CreateVideoDeviceObject(IRKDeviceManager* pDeviceManager) {
    return new (std::nothrow) CVideoDeviceManagerWrapper(pDeviceManager);
}

// A sink may have the object released from inside one of its calls.
void DestroyVideoDeviceObject(IOrvVideoDevice* pDevice) {
    if (pDevice != nullptr) static_cast<CVideoDeviceManagerWrapper*>(pDevice)->Destroy();
}

// The microphone object joins the library here. Until it does, asking for
// one fails honestly instead of handing out a stand-in.
IOrvMicrophoneDevice* CreateMicrophoneDeviceObject(IRKDeviceManager* /*pDeviceManager*/) { return nullptr; }

void DestroyMicrophoneDeviceObject(IOrvMicrophoneDevice* /*pDevice*/) {}
