/*
 * Builds the manager object for one device class and hands back two interface pointers to the same
 * new object: the kernel-streaming manager face the core keeps, and the class-specific face
 * callers get.
 */
#include "devhub/core/device_type_manager_factory.h"

#include <new>

#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/speaker_device_manager.h"
#include "devhub/camera/video_device_manager.h"
#include "include/devhub.h"

namespace {

// Both pointers come from one allocation cast to two base interfaces, so they refer to the same
// object; pObjects is written only on success.
template <typename Manager, typename TypeInterface>
HRESULT Make(IRKDeviceManager* pCore, DeviceTypeManagerObjects* pObjects) {
    auto* pManager = new (std::nothrow) Manager(pCore);
    // The nothrow form of new yields null instead of throwing when memory runs out.
    if (pManager == nullptr) return E_FAIL;
    pObjects->pKsManager = static_cast<IKsDeviceTypeManager*>(pManager);
    pObjects->pTypeInterface = static_cast<TypeInterface*>(pManager);
    return S_OK;
}

}  // namespace

// One manager for each device class.
HRESULT CreateDeviceTypeManager(LONG lDeviceType, IRKDeviceManager* pCore, DeviceTypeManagerObjects* pObjects) {
    // Checked before the switch, so a null pObjects gives E_POINTER even for an unknown class.
    if (pObjects == nullptr) return E_POINTER;
    switch (lDeviceType) {
        case DT_VIDEO: return Make<CVideoDeviceManager, IVideoDeviceManager>(pCore, pObjects);
        case DT_MICROPHONE: return Make<CMicrophoneDeviceManager, IMicrophoneDeviceManager>(pCore, pObjects);
        case DT_SPEAKER: return Make<CSpeakerDeviceManager, ISpeakerDeviceManager>(pCore, pObjects);
        default: return E_INVALIDARG;
    }
}
