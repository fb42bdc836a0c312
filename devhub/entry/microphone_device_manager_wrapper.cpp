#include "devhub/entry/microphone_device_manager_wrapper.h"

namespace {

constexpr OrvResult kFailure = -1;

OrvResult ToPublic(LONG lResult) { return lResult < 0 ? kFailure : 0; }

}  // namespace

CMicrophoneDeviceManagerWrapper::CMicrophoneDeviceManagerWrapper(IRKDeviceManager* pDeviceManager)
    : m_pDeviceManager(pDeviceManager) {}

CMicrophoneDeviceManagerWrapper::~CMicrophoneDeviceManagerWrapper() { Detach(); }

// Off the manager, so that it never calls a freed object, and the manager's
// recording and polling stopped, even while the core lives on for another
// client. Once only.
void CMicrophoneDeviceManagerWrapper::Detach() {
    if (!m_sinks.Detach()) return;
    IMicrophoneDeviceManager* pManager = nullptr;
    {
        std::lock_guard lock(m_callLock);
        pManager = m_bBound ? FindManager() : nullptr;
        if (pManager != nullptr && m_pRegisteredWith == pManager) pManager->UnregisterCallback(this);
        m_pRegisteredWith = nullptr;
        m_bBound = false;
    }
    // Outside the call lock: this waits for a notification being delivered
    // on another thread, whose sink may call this object.
    if (pManager != nullptr) pManager->StopEvents();
}

void CMicrophoneDeviceManagerWrapper::Destroy() {
    // Detached first: after that no other thread is inside a notification of
    // ours, so a relay still running is this thread's.
    Detach();
    if (m_sinks.MayFreeNow()) delete this;
}

IMicrophoneDeviceManager* CMicrophoneDeviceManagerWrapper::FindManager() {
    if (m_pDeviceManager == nullptr) return nullptr;
    void* pFound = nullptr;
    if (FAILED(m_pDeviceManager->GetDeviceTypeManager(DT_MICROPHONE, &pFound))) return nullptr;
    return static_cast<IMicrophoneDeviceManager*>(pFound);
}

// Asked of the core every time, never kept for calls: the core may release
// its manager and make another, which must hear of this object too while it
// has sinks. Registering only with a manager not yet told keeps calls off
// the manager's callback list, which its notifications walk.
IMicrophoneDeviceManager* CMicrophoneDeviceManagerWrapper::Manager() {
    if (!m_bBound) return nullptr;
    IMicrophoneDeviceManager* pManager = FindManager();
    if (pManager != nullptr && pManager != m_pRegisteredWith && m_sinks.HasSinks() &&
        SUCCEEDED(pManager->RegisterCallback(this)))
        m_pRegisteredWith = pManager;
    return pManager;
}

OrvResult CMicrophoneDeviceManagerWrapper::RegisterCallback(IMicrophoneDeviceManagerCallback* pSink) {
    if (m_sinks.Add(pSink) != CClientSinks<IMicrophoneDeviceManagerCallback>::AddResult::kAdded) return kFailure;
    std::lock_guard lock(m_callLock);
    // Given back meanwhile on another thread: Detach has taken the sinks.
    if (!m_sinks.HasSinks()) return kFailure;
    IMicrophoneDeviceManager* pManager = FindManager();
    if (pManager == nullptr) return kFailure;
    m_bBound = true;
    if (pManager == m_pRegisteredWith) return 0;
    const LONG lResult = pManager->RegisterCallback(this);
    if (SUCCEEDED(lResult)) m_pRegisteredWith = pManager;
    return ToPublic(lResult);
}

OrvResult CMicrophoneDeviceManagerWrapper::UnregisterCallback(IMicrophoneDeviceManagerCallback* pSink) {
    if (!m_sinks.Remove(pSink)) return 0;
    std::lock_guard lock(m_callLock);
    if (m_pRegisteredWith == nullptr || m_sinks.HasSinks()) return 0;
    // Only the core's present manager is still there to be told.
    if (IMicrophoneDeviceManager* pManager = FindManager(); pManager == m_pRegisteredWith)
        pManager->UnregisterCallback(this);
    m_pRegisteredWith = nullptr;
    return 0;
}

template <typename Fn>
OrvResult CMicrophoneDeviceManagerWrapper::Forward(Fn&& fn) {
    std::lock_guard lock(m_callLock);
    IMicrophoneDeviceManager* pManager = Manager();
    return pManager != nullptr ? ToPublic(fn(pManager)) : kFailure;
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDeviceCount(OrvLong* plDeviceCount) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->GetDeviceCount(plDeviceCount); });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDeviceByIndex(OrvLong lDeviceIndex, OrvLong* plDeviceId) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->GetDeviceByIndex(lDeviceIndex, plDeviceId); });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDeviceVidPidRev(OrvLong lDeviceId, OrvULong* pVid, OrvULong* pPid,
                                                              OrvULong* pRev) {
    if (m_pDeviceManager == nullptr) return kFailure;
    return ToPublic(m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, pVid, pPid, pRev));
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDeviceFriendlyName(OrvLong lDeviceId, OrvWChar* pszFriendlyName,
                                                                 OrvULong* pdwFriendlyNameWordCount) {
    return Forward([&](IMicrophoneDeviceManager* p) {
        return p->GetDeviceFriendlyName(lDeviceId, pszFriendlyName, pdwFriendlyNameWordCount);
    });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDevicePath(OrvLong lDeviceId, OrvWChar* pszDevicePath,
                                                         OrvULong* pdwDevicePathWordCount) {
    return Forward(
        [&](IMicrophoneDeviceManager* p) { return p->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount); });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDevicePropertyAccessType(OrvLong lDeviceId, OrvLong prop,
                                                                       OrvLong* plPropertyAccessType) {
    return Forward([&](IMicrophoneDeviceManager* p) {
        return p->GetDevicePropertyAccessType(lDeviceId, prop, plPropertyAccessType);
    });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDevicePropertyAttributes(OrvLong lDeviceId, OrvLong prop, OrvLong* plMin,
                                                                       OrvLong* plMax, OrvLong* plStep,
                                                                       OrvLong* plDefault) {
    return Forward([&](IMicrophoneDeviceManager* p) {
        return p->GetDevicePropertyAttributes(lDeviceId, prop, plMin, plMax, plStep, plDefault);
    });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong* plValue) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->GetDeviceLONGProperty(lDeviceId, prop, plValue); });
}

OrvResult CMicrophoneDeviceManagerWrapper::SetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong lValue) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->SetDeviceLONGProperty(lDeviceId, prop, lValue); });
}

OrvResult CMicrophoneDeviceManagerWrapper::EnableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->EnableDevicePropertyEvents(lDeviceId, prop); });
}

OrvResult CMicrophoneDeviceManagerWrapper::DisableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->DisableDevicePropertyEvents(lDeviceId, prop); });
}

OrvResult CMicrophoneDeviceManagerWrapper::GetDefaultDevice(OrvLong* plDeviceId) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->GetDefaultDevice(plDeviceId); });
}

OrvResult CMicrophoneDeviceManagerWrapper::Reserved(OrvLong lValue) {
    return Forward([&](IMicrophoneDeviceManager* p) { return p->Reserved(lValue); });
}

template <typename Fn>
void CMicrophoneDeviceManagerWrapper::RelayToSinks(Fn&& fn) {
    // Given back from inside a sink's call, the object goes once the relay ends.
    if (m_sinks.Relay(fn)) delete this;
}

void CMicrophoneDeviceManagerWrapper::OnDevicePropertyChanged(OrvLong lDeviceId, OrvLong prop, OrvLong value) {
    RelayToSinks([&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDeviceId, prop, value); });
}

void CMicrophoneDeviceManagerWrapper::OnDeviceArrival(OrvLong lDeviceId) {
    RelayToSinks([&](IMicrophoneDeviceManagerCallback* p) { p->OnDeviceArrival(lDeviceId); });
}

void CMicrophoneDeviceManagerWrapper::OnDeviceRemoval(OrvLong lDeviceId) {
    RelayToSinks([&](IMicrophoneDeviceManagerCallback* p) { p->OnDeviceRemoval(lDeviceId); });
}
