#include "devhub/core/device_type_manager_factory.h"

#include "include/devhub.h"

// The managers of each class are added here as they come into the library.
// Until then the class fails as a manager that could not be made.
HRESULT CreateDeviceTypeManager(LONG lDeviceType, IRKDeviceManager* /*pCore*/, DeviceTypeManagerObjects* pObjects) {
    if (pObjects == nullptr) return E_POINTER;
    switch (lDeviceType) {
        case DT_VIDEO:
        case DT_MICROPHONE:
        case DT_SPEAKER: return E_FAIL;
        default: return E_INVALIDARG;
    }
}
