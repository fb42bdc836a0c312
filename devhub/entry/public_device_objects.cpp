#include "devhub/entry/public_device_objects.h"

#include <new>

#include "devhub/entry/microphone_device_manager_wrapper.h"
#include "devhub/entry/video_device_manager_wrapper.h"

IOrvVideoDevice* CreateVideoDeviceObject(IRKDeviceManager* pDeviceManager) {
    return new (std::nothrow) CVideoDeviceManagerWrapper(pDeviceManager);
}

// A sink may have the object released from inside one of its calls.
void DestroyVideoDeviceObject(IOrvVideoDevice* pDevice) {
    if (pDevice != nullptr) static_cast<CVideoDeviceManagerWrapper*>(pDevice)->Destroy();
}

IOrvMicrophoneDevice* CreateMicrophoneDeviceObject(IRKDeviceManager* pDeviceManager) {
    return new (std::nothrow) CMicrophoneDeviceManagerWrapper(pDeviceManager);
}

// A sink may have the object released from inside one of its calls.
void DestroyMicrophoneDeviceObject(IOrvMicrophoneDevice* pDevice) {
    if (pDevice != nullptr) static_cast<CMicrophoneDeviceManagerWrapper*>(pDevice)->Destroy();
}
