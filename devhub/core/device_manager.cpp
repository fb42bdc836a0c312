#include "devhub/core/device_manager.h"

#include <new>

#include "devhub/support/debug_log.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/discovery/rk_service_helper.h"
#include "include/devhub.h"
#include "platform/loader/loader.h"
#include "platform/sync/synch.h"

namespace {

IRKSericeHelper* CreateRKServiceHelper() { return new (std::nothrow) CRKServiceHelper(); }

}  // namespace

HRESULT CreateCoreDeviceManager(IRKDeviceManager** ppManager) {
    if (ppManager == nullptr) return E_FAIL;
    auto* pManager = new (std::nothrow) CDeviceManager();
    if (pManager == nullptr) return E_FAIL;
    *ppManager = pManager;
    return S_OK;
}

void DestroyCoreDeviceManager(IRKDeviceManager* pManager) { delete static_cast<CDeviceManager*>(pManager); }

CDeviceManager::CDeviceManager(ServiceHelperFactory createHelper)
    : m_hObjectLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_createHelper(createHelper != nullptr ? createHelper : &CreateRKServiceHelper),
      m_updateThread(this) {}

CDeviceManager::~CDeviceManager() {
    {
        CMutexLock lock(m_hObjectLock);
        m_callbacks.clear();
        // Under the lock: no relay can be calling a manager while it goes.
        ReleaseTypeManagers();
    }
    Teardown();
    if (m_hObjectLock != nullptr) CloseHandle(m_hObjectLock);
}

LONG CDeviceManager::Initialize(LONG lDeviceTypes) {
    if (m_hObjectLock == nullptr) {
        DH_LOG(u"CDeviceManager::Initialize() - !m_hObjectLock");
        return E_FAIL;
    }
    CMutexLock lock(m_hObjectLock);
    if (m_bInitialized) return S_OK;
    return InitializeLocked(lDeviceTypes);
}

HRESULT CDeviceManager::InitializeLocked(LONG lDeviceTypes) {
    if (lDeviceTypes == 0) {
        DH_LOG(u"CDeviceManager::Initialize() - !lDeviceTypes");
        return E_FAIL;
    }
    m_lDeviceTypes = lDeviceTypes;
    if (FAILED(m_updateThread.CreateResources())) {
        DH_LOG(u"CDeviceManager::Initialize() - CreateUpdateThreadResources() failed");
        return E_FAIL;
    }
    if (m_pRKServiceHelper == nullptr) m_pRKServiceHelper = m_createHelper();
    if (m_pRKServiceHelper == nullptr) {
        DH_LOG(u"CDeviceManager::Initialize() - CreateRKServiceHelper() failed");
        return E_FAIL;
    }
    const BOOL bMonitorAll = (lDeviceTypes & DT_MONITOR_ALL) != 0 ? TRUE : FALSE;
    if (FAILED(m_pRKServiceHelper->Initialize(this, bMonitorAll))) {
        DH_LOG(u"CDeviceManager::Initialize() - m_pRKServiceHelper Initialize() failed");
        return E_FAIL;
    }
    if (FAILED(m_DeviceInfoMap.Initialize(this, lDeviceTypes))) {
        DH_LOG(u"CDeviceManager::Initialize() - m_DeviceInfoMap Initialize() failed");
        return E_FAIL;
    }
    const HRESULT hr = CopyFirstImage();
    if (FAILED(hr)) return hr;
    if (FAILED(m_updateThread.Start())) return E_FAIL;
    Create(GetModuleHandleW(nullptr));
    m_bInitialized = true;
    return S_OK;
}

HRESULT CDeviceManager::CopyFirstImage() {
    if (FAILED(m_pRKServiceHelper->GetSharedMemory(&m_pImage))) {
        DH_LOG(u"CDeviceManager::Initialize() - m_pRKServiceHelper GetSharedMemory() failed");
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    if (m_pImage != nullptr && FAILED(m_DeviceInfoMap.CopySharedMemory(m_pImage, FALSE))) {
        DH_LOG(u"CDeviceManager::Initialize() - m_DeviceInfoMap CopySharedMemory() failed");
        hr = E_FAIL;
    }
    GiveBackImage();
    return hr;
}

void CDeviceManager::GiveBackImage() {
    if (m_pImage != nullptr && m_pRKServiceHelper != nullptr) m_pRKServiceHelper->ReleaseSharedMemory(m_pImage);
    m_pImage = nullptr;
}

LONG CDeviceManager::Uninitialize() {
    {
        CMutexLock lock(m_hObjectLock);
        if (!m_bInitialized) return S_OK;
        m_bInitialized = false;
    }
    Teardown();
    return S_OK;
}

void CDeviceManager::Teardown() {
    // Without the object lock: the update thread takes it before it looks
    // at the stop request, and must be able to leave.
    m_updateThread.Stop();
    CMutexLock lock(m_hObjectLock);
    GiveBackImage();
    if (m_pRKServiceHelper != nullptr) {
        m_pRKServiceHelper->Uninitialize();
        m_pRKServiceHelper->Release();
        m_pRKServiceHelper = nullptr;
    }
    m_DeviceInfoMap.Uninitialize();
    Destroy();
}

LONG CDeviceManager::Release() {
    {
        CMutexLock lock(m_hObjectLock);
        if (!m_bInitialized) return E_FAIL;
    }
    delete this;
    return S_OK;
}

void CDeviceManager::ReleaseTypeManagers() {
    std::vector<TypeManager> managers;
    managers.swap(m_ksDeviceTypeManagerMap);
    for (const TypeManager& manager : managers) manager.pKsManager->Release();
}

void CDeviceManager::OnDeviceUpdateDue() {
    CMutexLock lock(m_hObjectLock);
    if (m_updateThread.StopRequested() || !m_bInitialized || m_pRKServiceHelper == nullptr) return;
    if (FAILED(m_pRKServiceHelper->GetSharedMemory(&m_pImage))) return;
    if (m_pImage != nullptr) m_DeviceInfoMap.CopySharedMemory(m_pImage, TRUE);
    GiveBackImage();
}

HRESULT CDeviceManager::OnSharedMemoryChanged(void* /*pImage*/, BOOL bResetMap) {
    if (bResetMap) {
        // Under the object lock, so that no copy is half-reported meanwhile.
        CMutexLock lock(m_hObjectLock);
        m_DeviceInfoMap.Empty();
    }
    m_updateThread.Signal();
    return S_OK;
}
