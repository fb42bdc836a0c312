/*
 * Keeps one lazily made CVistaAudioManager per process behind a mutex-guarded Instance, handed out
 * by GetVistaAudioManager and dropped by ReleaseVistaAudioManager. Once a manager turns out to
 * have no enumerator, the instance is marked unavailable and the getter returns null from then on.
 * Each manager creates the endpoint enumerator in its constructor and caches the active render and
 * capture collections, which FindEndpointById searches under m_mutex. StartCapture starts a
 * KeepAlive thread that opens a shared-mode capture stream and sleeps until bCapturing clears. The
 * thread and the manager each hold a shared_ptr to the KeepAlive, so either can outlive the other.
 */
#include "devhub/audio/vista_audio_manager.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"

namespace {

constexpr GUID kEventContext = {0x8C08230B, 0x5B46, 0x4767, {0x98, 0xF7, 0x0C, 0xE4, 0x2B, 0xC2, 0x68, 0x06}};
// REFERENCE_TIME is in 100-ns units.
constexpr REFERENCE_TIME kKeepAliveBuffer = 1'000'000;  // 100 ms
constexpr DWORD kKeepAliveStopMs = 2000;

struct Instance {
    std::mutex mutex;
    std::shared_ptr<CVistaAudioManager> pManager;
    bool bAvailable = true;
};

// Made on first use and kept while the process runs: holders keep their own
// reference and may outlive static destruction.
std::atomic<Instance*> g_pInstance{nullptr};

// On a lost race, compare_exchange_strong writes the winner's pointer into pInstance, which is
// then returned.
Instance& TheInstance() {
    Instance* pInstance = g_pInstance.load();
    if (pInstance != nullptr) return *pInstance;
    auto* pCreated = new Instance;
    if (g_pInstance.compare_exchange_strong(pInstance, pCreated)) return *pCreated;
    delete pCreated;  // another thread came first
    return *pInstance;
}

// When the library is unloaded, the instance goes with it unless a manager is
// still held (then it stays, as at process exit).
struct InstanceReclaim {
    ~InstanceReclaim() {
        Instance* pInstance = g_pInstance.load();
        if (pInstance == nullptr) return;
        {
            std::lock_guard lock(pInstance->mutex);
            // Reads pManager under the lock; a held manager leaves the instance in place.
            if (pInstance->pManager) return;
        }
        g_pInstance = nullptr;
        delete pInstance;
    }
} g_instanceReclaim;

}  // namespace

// What the keep-alive thread uses; it holds its own reference, so a stop
// that gives up waiting leaves it all to the thread.
struct CVistaAudioManager::KeepAlive {
    std::atomic<bool> bCapturing{true};
    ComPtr<IMMDevice> endpoint;
    ComPtr<IAudioClient> client;
    HANDLE hThread = nullptr;

    ~KeepAlive() {
        if (hThread != nullptr) CloseHandle(hThread);
    }

    static DWORD Run(void* pParameter) {
        auto* pHeld = static_cast<std::shared_ptr<KeepAlive>*>(pParameter);
        // Takes over the heap-held shared_ptr from StartCapture, so the KeepAlive lives as long as
        // this thread even after the manager resets its copy.
        std::shared_ptr<KeepAlive> self = std::move(*pHeld);
        delete pHeld;
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        WAVEFORMATEX* pFormat = nullptr;
        HRESULT hr = self->client->GetMixFormat(&pFormat);
        if (FAILED(hr)) {
            CoUninitialize();
            return static_cast<DWORD>(hr);
        }
        hr = self->client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, kKeepAliveBuffer, 0, pFormat, nullptr);
        if (SUCCEEDED(hr)) hr = self->client->Start();
        while (self->bCapturing) Sleep(50);
        // Stop's result becomes the thread's exit code, replacing any earlier result.
        hr = self->client->Stop();
        CoTaskMemFree(pFormat);
        CoUninitialize();
        return static_cast<DWORD>(hr);
    }
};

CVistaAudioManager::CVistaAudioManager() {
    // The caller's thread joins the multithreaded apartment; a thread already
    // in one stays as it is.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A failed creation leaves m_enumerator null, which IsAvailable reports and which makes the
    // getter latch unavailability.
    if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IMMDeviceEnumerator::kIID,
                                m_enumerator.PutVoid())))
        m_enumerator.Reset();
    if (m_enumerator) {
        // 0 selects render and 1 capture, as in RefreshEndpoints' lFlow.
        RefreshEndpoints(0);
        RefreshEndpoints(1);
    }
}

// Signals the thread and waits at most kKeepAliveStopMs; the thread's own reference keeps the
// KeepAlive alive after the manager is gone.
CVistaAudioManager::~CVistaAudioManager() {
    if (m_keepAlive) {
        m_keepAlive->bCapturing = false;
        WaitForSingleObject(m_keepAlive->hThread, kKeepAliveStopMs);
    }
}

void CVistaAudioManager::RefreshEndpoints(LONG lFlow) {
    std::lock_guard lock(m_mutex);
    if (!m_enumerator) return;
    ComPtr<IMMDeviceCollection> endpoints;
    // Any lFlow other than 1 means render. A failed enumeration stores null, so later lookups in
    // that flow return false.
    if (FAILED(m_enumerator->EnumAudioEndpoints(lFlow == 1 ? eCapture : eRender, DEVICE_STATE_ACTIVE, endpoints.Put())))
        endpoints.Reset();
    (lFlow == 1 ? m_captureEndpoints : m_renderEndpoints) = std::move(endpoints);
}

void CVistaAudioManager::GetEndpointFriendlyName(IMMDevice* pDevice, std::u16string* pName) {
    if (!m_enumerator || pName == nullptr) return;
    *pName = u"<Device not available>";
    if (pDevice == nullptr) return;
    ComPtr<IPropertyStore> store;
    PROPVARIANT value;
    PropVariantInit(&value);
    // The name is taken only when the property is a non-null wide string; value was initialised,
    // so PropVariantClear runs on every path.
    if (SUCCEEDED(pDevice->OpenPropertyStore(STGM_READ, store.Put())) &&
        SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
        *pName = value.pwszVal;
    PropVariantClear(&value);
}

bool CVistaAudioManager::FindEndpointById(BOOL bCapture, ComPtr<IMMDevice>* pDevice, const std::u16string& id) {
    std::lock_guard lock(m_mutex);
    // Cleared first, so a false return never leaves a stale endpoint behind.
    pDevice->Reset();
    if (!m_enumerator) return false;
    IMMDeviceCollection* pEndpoints = bCapture ? m_captureEndpoints.Get() : m_renderEndpoints.Get();
    if (pEndpoints == nullptr) return false;
    UINT uCount = 0;
    // A failed GetCount leaves uCount at 0, so the loop does nothing.
    pEndpoints->GetCount(&uCount);
    for (UINT i = 0; i < uCount; ++i) {
        ComPtr<IMMDevice> endpoint;
        std::u16string endpoint_id;
        // Entries whose item or ID cannot be read are skipped instead of ending the search.
        if (FAILED(pEndpoints->Item(i, endpoint.Put())) || FAILED(GetEndpointId(endpoint.Get(), &endpoint_id))) continue;
        if (endpoint_id == id) {
            *pDevice = std::move(endpoint);
            return true;
        }
    }
    return false;
}

HRESULT CVistaAudioManager::GetEndpointId(IMMDevice* pDevice, std::u16string* pId) {
    if (!m_enumerator || pDevice == nullptr) return E_FAIL;
    LPWSTR pszId = nullptr;
    const HRESULT hr = pDevice->GetId(&pszId);
    if (SUCCEEDED(hr) && pszId != nullptr) *pId = pszId;
    // CoTaskMemFree ignores null, so the ID string is freed on every path.
    CoTaskMemFree(pszId);
    return hr;
}

const GUID* CVistaAudioManager::GetEventContext() const { return &kEventContext; }

bool CVistaAudioManager::IsCapturing() const {
    std::lock_guard lock(m_mutex);
    return m_keepAlive && m_keepAlive->bCapturing;
}

// The endpoint and client are found and activated before the thread starts, because Run uses
// client at once. On any failure m_keepAlive stays null, so a later start can try again.
void CVistaAudioManager::StartCapture(const std::u16string& endpointId) {
    std::lock_guard lock(m_mutex);
    if (m_keepAlive) return;
    auto keep = std::make_shared<KeepAlive>();
    if (!FindEndpointById(TRUE, &keep->endpoint, endpointId)) return;
    if (FAILED(keep->endpoint->Activate(IAudioClient::kIID, CLSCTX_INPROC_SERVER, nullptr, keep->client.PutVoid())))
        return;
    // This heap copy is the thread's reference: Run takes it over and deletes the holder. Here it
    // is deleted only when the thread could not be created.
    auto* pHeld = new (std::nothrow) std::shared_ptr<KeepAlive>(keep);
    if (pHeld == nullptr) return;
    keep->hThread = CreateThread(nullptr, 0, &KeepAlive::Run, pHeld, 0, nullptr);
    if (keep->hThread == nullptr) {
        delete pHeld;
        return;
    }
    m_keepAlive = std::move(keep);
}

void CVistaAudioManager::StopCapture(const std::u16string& /*endpointId*/) {
    std::lock_guard lock(m_mutex);
    if (!m_keepAlive) return;
    m_keepAlive->bCapturing = false;
    // Either way the manager lets go: a thread still running holds its own.
    WaitForSingleObject(m_keepAlive->hThread, kKeepAliveStopMs);
    m_keepAlive.reset();
}

bool CVistaAudioManager::GetDefaultEndpoint(LONG lRole, LONG lFlow, ComPtr<IMMDevice>* pDevice) {
    pDevice->Reset();
    if (!m_enumerator) return false;
    // lFlow and lRole are cast straight to EDataFlow and ERole without a range check.
    return SUCCEEDED(m_enumerator->GetDefaultAudioEndpoint(static_cast<EDataFlow>(lFlow), static_cast<ERole>(lRole),
                                                           pDevice->Put()));
}

std::u16string CVistaAudioManager::GetDefaultRenderFriendlyName() {
    ComPtr<IMMDevice> endpoint;
    std::u16string name;
    if (GetDefaultEndpoint(eMultimedia, eRender, &endpoint)) GetEndpointFriendlyName(endpoint.Get(), &name);
    return name;
}

// Refresh runs only on an existing available manager, since a new one reads its lists in its
// constructor. Unavailability is latched: after the first manager without an enumerator, every
// later call returns null.
std::shared_ptr<CVistaAudioManager> GetVistaAudioManager(bool bRefresh) {
    Instance& instance = TheInstance();
    std::lock_guard lock(instance.mutex);
    if (!instance.bAvailable) return nullptr;
    if (bRefresh && instance.pManager && instance.pManager->IsAvailable()) {
        instance.pManager->RefreshEndpoints(0);
        instance.pManager->RefreshEndpoints(1);
    }
    if (!instance.pManager) instance.pManager = std::make_shared<CVistaAudioManager>();
    if (!instance.pManager->IsAvailable()) {
        instance.pManager.reset();
        instance.bAvailable = false;
        return nullptr;
    }
    return instance.pManager;
}

void ReleaseVistaAudioManager() {
    Instance& instance = TheInstance();
    std::lock_guard lock(instance.mutex);
    // A manager without an enumerator is kept; the next getter call resets it and latches
    // unavailability.
    if (instance.pManager && instance.pManager->IsAvailable()) instance.pManager.reset();
}
