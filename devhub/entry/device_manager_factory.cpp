#include "devhub/entry/device_manager_factory.h"

#include <new>

#include "devhub/entry/public_device_objects.h"

namespace {

constexpr LONG kFactoryFailure = -1;

CDeviceManagerWrapper* CreateManagerObject(IRKDeviceManager* pDeviceManager) {
    return new (std::nothrow) CDeviceManagerWrapper(pDeviceManager);
}

// A sink may have the object released from inside one of its events.
void DestroyManagerObject(CDeviceManagerWrapper* pManager) { pManager->Destroy(); }

}  // namespace

CDeviceManagerFactory::CDeviceManagerFactory() : CDeviceManagerFactory(CoreOps{&CreateCoreDeviceManager, &DestroyCoreDeviceManager}) {}

CDeviceManagerFactory::CDeviceManagerFactory(CoreOps coreOps)
    : m_coreOps(coreOps),
      m_video(&CreateVideoDeviceObject, &DestroyVideoDeviceObject),
      m_microphone(&CreateMicrophoneDeviceObject, &DestroyMicrophoneDeviceObject),
      m_manager(&CreateManagerObject, &DestroyManagerObject) {}

CDeviceManagerFactory::~CDeviceManagerFactory() {
    DestroyObjects();
    if (m_pDeviceManager != nullptr && FAILED(m_pDeviceManager->Release())) m_coreOps.destroy(m_pDeviceManager);
    m_pDeviceManager = nullptr;
}

void CDeviceManagerFactory::DestroyObjects() {
    m_microphone.Drop();
    m_video.Drop();
    m_manager.Drop();
}

LONG CDeviceManagerFactory::Release() {
    ForgetDeviceManagerFactory(this);
    delete this;
    return 0;
}

bool CDeviceManagerFactory::EnsureCore() {
    if (m_pDeviceManager != nullptr) return true;
    IRKDeviceManager* pCore = nullptr;
    if (FAILED(m_coreOps.create(&pCore)) || pCore == nullptr) return false;
    if (FAILED(pCore->Initialize(m_lDeviceTypes))) {
        // An uninitialised core answers every query with E_FAIL and refuses
        // Release; handing out objects bound to it would help nobody.
        m_coreOps.destroy(pCore);
        return false;
    }
    m_pDeviceManager = pCore;
    return true;
}

void CDeviceManagerFactory::ReleaseCoreIfUnused() {
    if (m_video.InUse() || m_microphone.InUse() || m_manager.InUse() || m_pDeviceManager == nullptr) return;
    // Forgotten either way: a core that refuses Release is dropped outright.
    if (FAILED(m_pDeviceManager->Release())) m_coreOps.destroy(m_pDeviceManager);
    m_pDeviceManager = nullptr;
}

template <typename T, typename Out>
LONG CDeviceManagerFactory::HandOut(CSharedPublicObject<T>& object, Out** ppObject) {
    if (ppObject == nullptr || !EnsureCore()) return kFactoryFailure;
    T* pObject = object.Get(m_pDeviceManager);
    if (pObject == nullptr) return kFactoryFailure;
    *ppObject = pObject;
    return 0;
}

template <typename T>
LONG CDeviceManagerFactory::TakeBack(CSharedPublicObject<T>& object) {
    if (!object.InUse()) return 0;
    object.Release();
    ReleaseCoreIfUnused();
    return 0;
}

LONG CDeviceManagerFactory::GetVideoDevice(IOrvVideoDevice** ppDevice) { return HandOut(m_video, ppDevice); }

LONG CDeviceManagerFactory::ReleaseVideoDevice(IOrvVideoDevice* /*pDevice*/) { return TakeBack(m_video); }

LONG CDeviceManagerFactory::GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) {
    return HandOut(m_microphone, ppDevice);
}

LONG CDeviceManagerFactory::ReleaseMicrophoneDevice(IOrvMicrophoneDevice* /*pDevice*/) {
    return TakeBack(m_microphone);
}

LONG CDeviceManagerFactory::GetDeviceManager(IOrvDeviceManager** ppManager) { return HandOut(m_manager, ppManager); }

LONG CDeviceManagerFactory::ReleaseDeviceManager(IOrvDeviceManager* /*pManager*/) { return TakeBack(m_manager); }
