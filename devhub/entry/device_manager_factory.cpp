#include "devhub/entry/device_manager_factory.h"

#include <new>

#include "devhub/entry/public_device_objects.h"

namespace {

constexpr LONG kFactoryFailure = -1;

}  // namespace

CDeviceManagerFactory::CDeviceManagerFactory() : CDeviceManagerFactory(CoreOps{&CreateCoreDeviceManager, &DestroyCoreDeviceManager}) {}

CDeviceManagerFactory::CDeviceManagerFactory(CoreOps coreOps) : m_coreOps(coreOps) {}

CDeviceManagerFactory::~CDeviceManagerFactory() {
    DestroyObjects();
    if (m_pDeviceManager != nullptr && FAILED(m_pDeviceManager->Release())) m_coreOps.destroy(m_pDeviceManager);
    m_pDeviceManager = nullptr;
}

void CDeviceManagerFactory::DestroyObjects() {
    DestroyMicrophoneDeviceObject(m_pMicrophoneWrapper);
    m_pMicrophoneWrapper = nullptr;
    DestroyVideoDeviceObject(m_pVideoWrapper);
    m_pVideoWrapper = nullptr;
    delete m_pManagerWrapper;
    m_pManagerWrapper = nullptr;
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
    if (m_nVideoRefs != 0 || m_nMicrophoneRefs != 0 || m_nManagerRefs != 0 || m_pDeviceManager == nullptr) return;
    // Forgotten either way: a core that refuses Release is dropped outright.
    if (FAILED(m_pDeviceManager->Release())) m_coreOps.destroy(m_pDeviceManager);
    m_pDeviceManager = nullptr;
}

LONG CDeviceManagerFactory::GetVideoDevice(IOrvVideoDevice** ppDevice) {
    if (ppDevice == nullptr || !EnsureCore()) return kFactoryFailure;
    if (m_pVideoWrapper == nullptr) m_pVideoWrapper = CreateVideoDeviceObject(m_pDeviceManager);
    if (m_pVideoWrapper == nullptr) return kFactoryFailure;
    ++m_nVideoRefs;
    *ppDevice = m_pVideoWrapper;
    return 0;
}

LONG CDeviceManagerFactory::ReleaseVideoDevice(IOrvVideoDevice* /*pDevice*/) {
    if (m_nVideoRefs == 0) return 0;
    if (--m_nVideoRefs == 0) {
        DestroyVideoDeviceObject(m_pVideoWrapper);
        m_pVideoWrapper = nullptr;
    }
    ReleaseCoreIfUnused();
    return 0;
}

LONG CDeviceManagerFactory::GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) {
    if (ppDevice == nullptr || !EnsureCore()) return kFactoryFailure;
    if (m_pMicrophoneWrapper == nullptr) m_pMicrophoneWrapper = CreateMicrophoneDeviceObject(m_pDeviceManager);
    if (m_pMicrophoneWrapper == nullptr) return kFactoryFailure;
    ++m_nMicrophoneRefs;
    *ppDevice = m_pMicrophoneWrapper;
    return 0;
}

LONG CDeviceManagerFactory::ReleaseMicrophoneDevice(IOrvMicrophoneDevice* /*pDevice*/) {
    if (m_nMicrophoneRefs == 0) return 0;
    if (--m_nMicrophoneRefs == 0) {
        DestroyMicrophoneDeviceObject(m_pMicrophoneWrapper);
        m_pMicrophoneWrapper = nullptr;
    }
    ReleaseCoreIfUnused();
    return 0;
}

LONG CDeviceManagerFactory::GetDeviceManager(IOrvDeviceManager** ppManager) {
    if (ppManager == nullptr || !EnsureCore()) return kFactoryFailure;
    if (m_pManagerWrapper == nullptr) m_pManagerWrapper = new (std::nothrow) CDeviceManagerWrapper(m_pDeviceManager);
    if (m_pManagerWrapper == nullptr) return kFactoryFailure;
    ++m_nManagerRefs;
    *ppManager = m_pManagerWrapper;
    return 0;
}

LONG CDeviceManagerFactory::ReleaseDeviceManager(IOrvDeviceManager* /*pManager*/) {
    if (m_nManagerRefs == 0) return 0;
    if (--m_nManagerRefs == 0) {
        delete m_pManagerWrapper;
        m_pManagerWrapper = nullptr;
    }
    ReleaseCoreIfUnused();
    return 0;
}
