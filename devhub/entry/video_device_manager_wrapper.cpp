// CVideoDeviceManagerWrapper's life, sinks and the slots it passes on.
#include "devhub/entry/video_device_manager_wrapper.h"

#include <cstring>

#include "devhub/camera/video_device_manager.h"

namespace {

// Inner results reach the client as 0 or -1.
LONG ToPublic(LONG lResult) { return lResult < 0 ? -1 : 0; }

}  // namespace

CVideoDeviceManagerWrapper::CVideoDeviceManagerWrapper(IRKDeviceManager* pDeviceManager)
    : m_pDeviceManager(pDeviceManager) {}

CVideoDeviceManagerWrapper::~CVideoDeviceManagerWrapper() { Detach(); }

// Off the camera manager, so that it never calls a freed object (its
// unregistration waits for a call to this object under way on another
// thread); the cache's interfaces released. Once only.
void CVideoDeviceManagerWrapper::Detach() {
    if (!m_sinks.Detach()) return;
    if (m_bBound && m_pDeviceManager != nullptr) {
        // A manager the core has released since forgot this object then.
        void* pFound = nullptr;
        if (SUCCEEDED(m_pDeviceManager->GetDeviceTypeManager(DT_VIDEO, &pFound)) && pFound != nullptr) {
            auto* pManager = static_cast<IVideoDeviceManager*>(pFound);
            if (IsRegisteredWith(pManager)) pManager->UnregisterCallback(this);
        }
    }
    m_pRegistered = nullptr;
    m_ulRegisteredSerial = 0;
    m_cache.Reset();
    m_bBound = false;
}

// Detached first (the core may be released right after): the manager lets an
// event being relayed on another thread end before it forgets this object,
// so a relay still running into it afterwards is this thread's, below this call.
void CVideoDeviceManagerWrapper::Destroy() {
    Detach();
    if (m_sinks.MayFreeNow()) delete this;
}

namespace {

// The serial of a camera manager of this library; 0 for any other.
ULONG SerialOf(IVideoDeviceManager* pManager) {
    const auto* pOwn = dynamic_cast<const CVideoDeviceManager*>(pManager);
    return pOwn != nullptr ? pOwn->Serial() : 0;
}

}  // namespace

bool CVideoDeviceManagerWrapper::IsRegisteredWith(IVideoDeviceManager* pManager) const {
    return pManager != nullptr && pManager == m_pRegistered && SerialOf(pManager) == m_ulRegisteredSerial;
}

LONG CVideoDeviceManagerWrapper::RegisterWith(IVideoDeviceManager* pManager) {
    const LONG lResult = pManager->RegisterCallback(this);
    if (SUCCEEDED(lResult)) {
        m_pRegistered = pManager;
        m_ulRegisteredSerial = SerialOf(pManager);
    }
    return lResult;
}

// Asked of the core every time, never kept: the core may release its
// manager and make another (perhaps at the same address), which must hear
// of this object too.
IVideoDeviceManager* CVideoDeviceManagerWrapper::Manager() {
    if (!m_bBound || m_pDeviceManager == nullptr) return nullptr;
    void* pFound = nullptr;
    if (FAILED(m_pDeviceManager->GetDeviceTypeManager(DT_VIDEO, &pFound)) || pFound == nullptr) return nullptr;
    auto* pManager = static_cast<IVideoDeviceManager*>(pFound);
    if (!IsRegisteredWith(pManager)) RegisterWith(pManager);
    return pManager;
}

LONG CVideoDeviceManagerWrapper::RegisterCallback(IVideoDeviceManagerCallback* pSink) {
    if (m_pDeviceManager == nullptr) return -1;
    if (m_sinks.Add(pSink) != CClientSinks<IVideoDeviceManagerCallback>::AddResult::kAdded) return -1;
    // Asked afresh on every call: the core may have replaced it.
    void* pManager = nullptr;
    if (FAILED(m_pDeviceManager->GetDeviceTypeManager(DT_VIDEO, &pManager)) || pManager == nullptr) return -1;
    m_bBound = true;
    return ToPublic(RegisterWith(static_cast<IVideoDeviceManager*>(pManager)));
}

// The object stays registered with the camera manager: unregistering there
// would wait for an event being delivered to this object, whose sink may be
// waiting for this very call.
LONG CVideoDeviceManagerWrapper::UnregisterCallback(IVideoDeviceManagerCallback* pSink) {
    m_sinks.Remove(pSink);
    return 0;
}

// Given back from inside a sink's call, the object goes once the relay ends.
template <typename Fn>
void CVideoDeviceManagerWrapper::RelayToSinks(Fn&& fn) {
    if (m_sinks.Relay(fn)) delete this;
}

LONG CVideoDeviceManagerWrapper::OnDevicePropertyEvent(LONG lDeviceId, LONG lEventType, LONG lEventId,
                                                       LONG lReserved) {
    RelayToSinks([&](IVideoDeviceManagerCallback* p) { p->OnDevicePropertyEvent(lDeviceId, lEventType, lEventId, lReserved); });
    return S_OK;
}

LONG CVideoDeviceManagerWrapper::OnDeviceArrival(LONG lDeviceId) {
    RelayToSinks([&](IVideoDeviceManagerCallback* p) { p->OnDeviceArrival(lDeviceId); });
    return S_OK;
}

LONG CVideoDeviceManagerWrapper::OnDeviceRemoval(LONG lDeviceId) {
    // Before the sinks hear of it: a sink may send its next command at once.
    if (lDeviceId == m_lCacheDeviceId.load()) m_cache.Invalidate();
    RelayToSinks([&](IVideoDeviceManagerCallback* p) { p->OnDeviceRemoval(lDeviceId); });
    return S_OK;
}

LONG CVideoDeviceManagerWrapper::OnDeviceListReset() {
    // Every device is numbered afresh (after a resume): whatever is open
    // may belong to a camera that went in between.
    m_cache.Invalidate();
    RelayToSinks([](IVideoDeviceManagerCallback* p) { p->OnDeviceListReset(); });
    return S_OK;
}

LONG CVideoDeviceManagerWrapper::GetDriverVersion(LONG lDeviceId, ULONG* pValue1, ULONG* pValue2, ULONG* pValue3,
                                                  ULONG* pValue4) {
    if (m_pDeviceManager == nullptr) return 0;
    return ToPublic(m_pDeviceManager->GetDriverVersion(lDeviceId, pValue1, pValue2, pValue3, pValue4));
}

LONG CVideoDeviceManagerWrapper::GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    if (m_pDeviceManager == nullptr) return -1;
    return ToPublic(m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, pVid, pPid, pRev));
}

LONG CVideoDeviceManagerWrapper::GetDeliveredFrameCount(LONG lDeviceId, LONG* plCount) {
    if (m_pDeviceManager == nullptr) return -1;
    return ToPublic(m_pDeviceManager->GetDeliveredFrameCount(lDeviceId, plCount));
}

LONG CVideoDeviceManagerWrapper::GetKsProperty(LONG lDeviceId, const OrvGuid* pSet, ULONG ulPropertyId, void* pBuffer,
                                               ULONG ulSize, ULONG* pulReturned) {
    if (m_pDeviceManager == nullptr || pSet == nullptr) return -1;
    // The boundary's identifier and the platform's have one layout.
    GUID set{};
    std::memcpy(&set, pSet, sizeof set);
    return ToPublic(m_pDeviceManager->GetKsProperty(lDeviceId, &set, ulPropertyId, pBuffer, ulSize, pulReturned));
}

LONG CVideoDeviceManagerWrapper::GetDeviceCount(LONG* plDeviceCount) {
    return WithManager([&](IVideoDeviceManager* p) { return p->GetDeviceCount(plDeviceCount); });
}

LONG CVideoDeviceManagerWrapper::GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) {
    return WithManager([&](IVideoDeviceManager* p) { return p->GetDeviceByIndex(lDeviceIndex, plDeviceId); });
}

LONG CVideoDeviceManagerWrapper::IsUvcDevice(LONG lDeviceId, BYTE* pbIsUvc) {
    return WithManager([&](IVideoDeviceManager* p) { return p->IsUvcDevice(lDeviceId, pbIsUvc); });
}

LONG CVideoDeviceManagerWrapper::GetDeviceType(LONG lDeviceId, LONG* plDeviceType) {
    return WithManager([&](IVideoDeviceManager* p) { return p->GetDeviceType(lDeviceId, plDeviceType); });
}

LONG CVideoDeviceManagerWrapper::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName,
                                                       ULONG* pdwFriendlyNameWordCount) {
    return WithManager([&](IVideoDeviceManager* p) {
        return p->GetDeviceFriendlyName(lDeviceId, pszFriendlyName, pdwFriendlyNameWordCount);
    });
}

LONG CVideoDeviceManagerWrapper::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwDevicePathWordCount) {
    return WithManager(
        [&](IVideoDeviceManager* p) { return p->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount); });
}

LONG CVideoDeviceManagerWrapper::GetDevicePropertyAccessType(LONG lDeviceId, LONG lCategory, LONG lProperty,
                                                             LONG* plType) {
    return WithManager(
        [&](IVideoDeviceManager* p) { return p->GetDevicePropertyAccessType(lDeviceId, lCategory, lProperty, plType); });
}

LONG CVideoDeviceManagerWrapper::IsDevicePropertySetSupported(LONG lDeviceId, LONG lCategory, BYTE* pbSupported) {
    return WithManager(
        [&](IVideoDeviceManager* p) { return p->IsDevicePropertySetSupported(lDeviceId, lCategory, pbSupported); });
}

LONG CVideoDeviceManagerWrapper::IsDevicePropertySupported(LONG lDeviceId, LONG lCategory, LONG lProperty,
                                                           BYTE* pbSupported) {
    return WithManager([&](IVideoDeviceManager* p) {
        return p->IsDevicePropertySupported(lDeviceId, lCategory, lProperty, pbSupported);
    });
}

LONG CVideoDeviceManagerWrapper::EnableDevicePropertyEvents(LONG lDeviceId, LONG lEventType, LONG lEventId,
                                                            CKsEventListener** ppListener) {
    return WithManager([&](IVideoDeviceManager* p) {
        return p->EnableDevicePropertyEvents(lDeviceId, lEventType, lEventId, ppListener);
    });
}

LONG CVideoDeviceManagerWrapper::DisableDevicePropertyEvents(LONG lDeviceId, CKsEventListener* pListener) {
    return WithManager([&](IVideoDeviceManager* p) { return p->DisableDevicePropertyEvents(lDeviceId, pListener); });
}

LONG CVideoDeviceManagerWrapper::GetDeviceOwnerApplication(LONG lDeviceId, BYTE* pbInUse, ULONG* pdwProcessId,
                                                           WCHAR* pszAppName, ULONG* pdwAppNameCount,
                                                           WCHAR* pszAppPath, ULONG* pdwAppPathCount) {
    return WithManager([&](IVideoDeviceManager* p) {
        return p->GetDeviceOwnerApplication(lDeviceId, pbInUse, pdwProcessId, pszAppName, pdwAppNameCount, pszAppPath,
                                            pdwAppPathCount);
    });
}

LONG CVideoDeviceManagerWrapper::GetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG* plValue, ULONG* pulFlags,
                                                  ULONG* pulCapabilities) {
    return WithManager([&](IVideoDeviceManager* p) {
        return p->GetCameraControl(lDeviceId, ulProperty, plValue, pulFlags, pulCapabilities);
    });
}

LONG CVideoDeviceManagerWrapper::SetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG lValue, ULONG ulFlags) {
    return WithManager([&](IVideoDeviceManager* p) { return p->SetCameraControl(lDeviceId, ulProperty, lValue, ulFlags); });
}

LONG CVideoDeviceManagerWrapper::GetDeviceStatus(LONG lDeviceId, LONG* plWord7, LONG* plWord8, BYTE* pbByte2) {
    return WithManager([&](IVideoDeviceManager* p) { return p->GetDeviceStatus(lDeviceId, plWord7, plWord8, pbByte2); });
}

LONG CVideoDeviceManagerWrapper::IsProcessOfCurrentUser(ULONG dwProcessId, BYTE* pbResult) {
    IVideoDeviceManager* pManager = Manager();
    if (pManager == nullptr) {
        // Without the manager it cannot tell, which counts as the same user.
        if (pbResult != nullptr) *pbResult = 1;
        return 1;
    }
    return pManager->IsProcessOfCurrentUser(dwProcessId, pbResult);
}

LONG CVideoDeviceManagerWrapper::GetDeviceStatusBlock(LONG lDeviceId, void* pBlock) {
    IVideoDeviceManager* pManager = Manager();
    if (pManager == nullptr) return E_FAIL;
    auto* pDeep = dynamic_cast<IDeepAccess*>(pManager);
    if (pDeep == nullptr) return E_FAIL;
    return ToPublic(pDeep->GetDeviceStatusBlock(lDeviceId, pBlock));
}
