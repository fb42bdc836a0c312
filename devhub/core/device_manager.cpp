#include "devhub/core/device_manager.h"

#include <new>
#include <utility>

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

void DestroyCoreDeviceManager(IRKDeviceManager* pManager) { static_cast<CDeviceManager*>(pManager)->Discard(); }

void DestroyCoreDeviceManagerLater(IRKDeviceManager* pManager) {
    static_cast<CDeviceManager*>(pManager)->DiscardLater();
}

CDeviceManager::CDeviceManager(ServiceHelperFactory createHelper)
    : m_hObjectLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_createHelper(createHelper != nullptr ? createHelper : &CreateRKServiceHelper),
      m_updateThread(this) {}

CDeviceManager::~CDeviceManager() {
    {
        CMutexLock lock(m_hObjectLock);
        m_callbacks.clear();
        m_pendingTeardown = PendingTeardown::kNone;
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
    {
        CMutexLock lock(m_hObjectLock);
        if (m_bInitialized) return S_OK;
        if (m_pendingTeardown == PendingTeardown::kNone) return InitializeLocked(lDeviceTypes);
        // Uninitialised from inside an event; its teardown comes first.
        if (m_pendingTeardown == PendingTeardown::kRelease || m_nRelayDepth > 0) {
            DH_LOG(u"CDeviceManager::Initialize() - called inside an event after Uninitialize()");
            return E_FAIL;
        }
        m_pendingTeardown = PendingTeardown::kNone;
    }
    Teardown();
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
        if (m_bInitialized) DeferTeardown(PendingTeardown::kUninitialize);
        // Inside an event the relay's end hands the teardown to the client
        // thread; after a Release inside an event that teardown is pending.
        if (m_pendingTeardown != PendingTeardown::kUninitialize || m_nRelayDepth > 0) return S_OK;
        m_pendingTeardown = PendingTeardown::kNone;
    }
    Teardown();
    return S_OK;
}

void CDeviceManager::Teardown() {
    // Without the object lock: the update thread takes it before it looks
    // at the stop request, and must be able to leave.
    m_updateThread.Stop();
    CDeviceInfoMap::Retired retired;  // ended after the lock is released
    CMutexLock lock(m_hObjectLock);
    GiveBackImage();
    if (m_pRKServiceHelper != nullptr) {
        m_pRKServiceHelper->Uninitialize();
        m_pRKServiceHelper->Release();
        m_pRKServiceHelper = nullptr;
    }
    m_DeviceInfoMap.Uninitialize(&retired);
    Destroy();
}

LONG CDeviceManager::Release() {
    {
        CMutexLock lock(m_hObjectLock);
        if (!m_bInitialized) return E_FAIL;
    }
    Discard();
    return S_OK;
}

void CDeviceManager::Discard() {
    {
        CMutexLock lock(m_hObjectLock);
        if (m_nRelayDepth > 0) {
            // This thread is still delivering an event of ours.
            DeferTeardown(PendingTeardown::kRelease);
            return;
        }
    }
    delete this;
}

void CDeviceManager::DiscardLater() {
    CMutexLock lock(m_hObjectLock);
    DeferTeardown(PendingTeardown::kRelease);
    // Inside one of our own relays its end posts the teardown.
    if (m_nRelayDepth == 0 && !PostReservedMessage(0, 0)) {
        DH_LOG(u"CDeviceManager::DiscardLater() - no window to finish the teardown on");
    }
}

// Under the object lock. From now on nothing is copied or relayed; the rest
// waits for the outermost relay to end (EndRelay).
void CDeviceManager::DeferTeardown(PendingTeardown teardown) {
    m_bInitialized = false;
    m_updateThread.RequestStop();
    if (m_pendingTeardown == PendingTeardown::kRelease) return;
    if (teardown == PendingTeardown::kRelease) {
        m_callbacks.clear();
        // Released with the object: one of them may be the caller.
        m_releasedTypeManagers.swap(m_ksDeviceTypeManagerMap);
    }
    m_pendingTeardown = teardown;
}

// Under the object lock, at the end of every relay. Once the outermost one
// ends, a pending teardown goes to the client thread: only there can the
// windows be destroyed and the update thread waited for, and only once that
// thread has left our code (the device map's handler may be below the relay).
void CDeviceManager::EndRelay() {
    if (--m_nRelayDepth > 0 || m_pendingTeardown == PendingTeardown::kNone) return;
    if (!PostReservedMessage(0, 0)) {
        DH_LOG(u"CDeviceManager::EndRelay() - no window to finish the teardown on");
    }
}

LRESULT CDeviceManager::OnReservedMessage(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    PendingTeardown teardown = PendingTeardown::kNone;
    {
        CMutexLock lock(m_hObjectLock);
        // Posted while a receiver dispatches messages inside an event on this
        // thread: that relay's end posts again.
        if (m_nRelayDepth > 0) return TRUE;
        teardown = std::exchange(m_pendingTeardown, PendingTeardown::kNone);
    }
    if (teardown == PendingTeardown::kRelease) {
        delete this;
    } else if (teardown == PendingTeardown::kUninitialize) {
        Teardown();
    }
    return TRUE;
}

void CDeviceManager::ReleaseTypeManagers() {
    std::vector<TypeManager> managers;
    managers.swap(m_ksDeviceTypeManagerMap);
    for (const TypeManager& manager : managers) manager.pKsManager->Release();
    managers.clear();
    managers.swap(m_releasedTypeManagers);
    for (const TypeManager& manager : managers) manager.pKsManager->Release();
}

void CDeviceManager::OnDeviceUpdateDue() {
    CDeviceInfoMap::Retired retired;  // removed devices, ended after the lock is released
    CMutexLock lock(m_hObjectLock);
    if (m_updateThread.StopRequested() || !m_bInitialized || m_pRKServiceHelper == nullptr) return;
    if (FAILED(m_pRKServiceHelper->GetSharedMemory(&m_pImage))) return;
    if (m_pImage != nullptr) m_DeviceInfoMap.CopySharedMemory(m_pImage, TRUE, &retired);
    GiveBackImage();
}

HRESULT CDeviceManager::OnSharedMemoryChanged(void* /*pImage*/, BOOL bResetMap) {
    if (bResetMap) {
        CDeviceInfoMap::Retired retired;  // ended after the lock is released
        // Under the object lock, so that no copy is half-reported meanwhile.
        CMutexLock lock(m_hObjectLock);
        m_DeviceInfoMap.Empty(&retired);
    }
    m_updateThread.Signal();
    return S_OK;
}
