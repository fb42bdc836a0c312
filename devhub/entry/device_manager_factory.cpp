#include "devhub/entry/device_manager_factory.h"

#include <new>

#include "devhub/entry/client_call_scope.h"
#include "devhub/entry/public_device_objects.h"
#include "platform/com/com_runtime.h"

namespace {

constexpr LONG kFactoryFailure = -1;

CDeviceManagerWrapper* CreateManagerObject(IRKDeviceManager* pDeviceManager) {
    return new (std::nothrow) CDeviceManagerWrapper(pDeviceManager);
}

// A sink may have the object released from inside one of its events.
void DestroyManagerObject(CDeviceManagerWrapper* pManager) { pManager->Destroy(); }

// The camera and microphone objects reach the platform's component objects
// on the caller's thread.
bool CallerHasComponentRuntime() { return CurrentApartment() != Apartment::kNone; }

}  // namespace

CDeviceManagerFactory::CDeviceManagerFactory()
    : CDeviceManagerFactory(
          CoreOps{&CreateCoreDeviceManager, &DestroyCoreDeviceManager, &DestroyCoreDeviceManagerLater}) {}

CDeviceManagerFactory::CDeviceManagerFactory(CoreOps coreOps)
    : m_coreOps(coreOps),
      m_video(&CreateVideoDeviceObject, &DestroyVideoDeviceObject),
      m_microphone(&CreateMicrophoneDeviceObject, &DestroyMicrophoneDeviceObject),
      m_manager(&CreateManagerObject, &DestroyManagerObject) {}

// The last client is gone, so nobody else calls in any more.
CDeviceManagerFactory::~CDeviceManagerFactory() {
    m_microphone.Destroy(m_microphone.Take());
    m_video.Destroy(m_video.Take());
    m_manager.Destroy(m_manager.Take());
    ReleaseCore(m_pDeviceManager);
    m_pDeviceManager = nullptr;
}

LONG CDeviceManagerFactory::Release() {
    if (LastFactoryClientLeaves(this)) delete this;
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

IRKDeviceManager* CDeviceManagerFactory::TakeCoreIfUnused() {
    if (m_video.InUse() || m_microphone.InUse() || m_manager.InUse()) return nullptr;
    IRKDeviceManager* pCore = m_pDeviceManager;
    m_pDeviceManager = nullptr;
    return pCore;
}

void CDeviceManagerFactory::ReleaseCore(IRKDeviceManager* pCore) const {
    if (pCore == nullptr) return;
    // Given back from inside a sink's call: the code that called the sink (a
    // control's poll, a device-type manager's message) belongs to the core
    // and is still running below us.
    if (CClientCallScope::Active() && m_coreOps.destroyLater != nullptr) {
        m_coreOps.destroyLater(pCore);
        return;
    }
    // Forgotten either way: a core that refuses Release is dropped outright.
    if (FAILED(pCore->Release())) m_coreOps.destroy(pCore);
}

template <typename T, typename Out>
LONG CDeviceManagerFactory::HandOut(CSharedPublicObject<T>& object, Out** ppObject) {
    if (ppObject == nullptr) return kFactoryFailure;
    std::lock_guard lock(m_lock);
    if (!EnsureCore()) return kFactoryFailure;
    T* pObject = object.Get(m_pDeviceManager);
    if (pObject == nullptr) return kFactoryFailure;
    *ppObject = pObject;
    return 0;
}

template <typename T>
LONG CDeviceManagerFactory::TakeBack(CSharedPublicObject<T>& object) {
    T* pObject = nullptr;
    IRKDeviceManager* pCore = nullptr;
    {
        std::lock_guard lock(m_lock);
        pObject = object.Release();
        if (pObject != nullptr) pCore = TakeCoreIfUnused();
    }
    object.Destroy(pObject);
    ReleaseCore(pCore);
    return 0;
}

LONG CDeviceManagerFactory::GetVideoDevice(IOrvVideoDevice** ppDevice) {
    if (!CallerHasComponentRuntime()) return CO_E_NOTINITIALIZED;
    return HandOut(m_video, ppDevice);
}

LONG CDeviceManagerFactory::ReleaseVideoDevice(IOrvVideoDevice* /*pDevice*/) { return TakeBack(m_video); }

LONG CDeviceManagerFactory::GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) {
    if (!CallerHasComponentRuntime()) return CO_E_NOTINITIALIZED;
    return HandOut(m_microphone, ppDevice);
}

LONG CDeviceManagerFactory::ReleaseMicrophoneDevice(IOrvMicrophoneDevice* /*pDevice*/) {
    return TakeBack(m_microphone);
}

LONG CDeviceManagerFactory::GetDeviceManager(IOrvDeviceManager** ppManager) { return HandOut(m_manager, ppManager); }

LONG CDeviceManagerFactory::ReleaseDeviceManager(IOrvDeviceManager* /*pManager*/) { return TakeBack(m_manager); }
