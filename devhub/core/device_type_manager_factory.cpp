#include "devhub/core/device_type_manager_factory.h"

#include <new>

#include "devhub/camera/video_device_manager.h"
#include "include/devhub.h"

// The managers of each class are added here as they come into the library.
// A class without one yet fails as a manager that could not be made.
HRESULT CreateDeviceTypeManager(LONG lDeviceType, IRKDeviceManager* pCore, DeviceTypeManagerObjects* pObjects) {
    if (pObjects == nullptr) return E_POINTER;
    switch (lDeviceType) {
        case DT_VIDEO: {
            auto* pManager = new (std::nothrow) CVideoDeviceManager(pCore);
            if (pManager == nullptr) return E_FAIL;
            pObjects->pKsManager = pManager;
            pObjects->pTypeInterface = static_cast<IVideoDeviceManager*>(pManager);
            return S_OK;
        }
        case DT_MICROPHONE:
        case DT_SPEAKER: return E_FAIL;
        default: return E_INVALIDARG;
    }
}
