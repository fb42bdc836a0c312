#include "devhub/entry/microphone_device_manager_wrapper.h"

namespace {

constexpr OrvResult kFailure = -1;

OrvResult ToPublic(LONG lResult) { return lResult < 0 ? kFailure : 0; }

}  // namespace

CMicrophoneDeviceManagerWrapper::CMicrophoneDeviceManagerWrapper(IRKDeviceManager* pDeviceManager)
    : m_pDeviceManager(pDeviceManager) {}

CMicrophoneDeviceManagerWrapper::~CMicrophoneDeviceManagerWrapper() { Detach(); }

// Off the manager, so that it never calls a freed object. Once only.
void CMicrophoneDeviceManagerWrapper::Detach() {
    if (!m_sinks.Detach()) return;
    if (IMicrophoneDeviceManager* pManager = Manager()) pManager->UnregisterCallback(this);
    m_bBound = false;
}

void CMicrophoneDeviceManagerWrapper::Destroy() {
    const bool bFreeNow = m_sinks.MayFreeNow();
    // Detached now in either case: the core may be released right after.
    Detach();
    if (bFreeNow) delete this;
}

// Asked of the core every time, never kept: the core may release its
// manager and make another, which must hear of this object too while it
// has sinks (a second registration with the same manager changes nothing).
IMicrophoneDeviceManager* CMicrophoneDeviceManagerWrapper::Manager() {
    if (!m_bBound || m_pDeviceManager == nullptr) return nullptr;
    void* pFound = nullptr;
    if (FAILED(m_pDeviceManager->GetDeviceTypeManager(DT_MICROPHONE, &pFound)) || pFound == nullptr) return nullptr;
    auto* pManager = static_cast<IMicrophoneDeviceManager*>(pFound);
    if (m_sinks.HasSinks()) pManager->RegisterCallback(this);
    return pManager;
}

OrvResult CMicrophoneDeviceManagerWrapper::RegisterCallback(IMicrophoneDeviceManagerCallback* pSink) {
    if (m_sinks.Add(pSink) != CClientSinks<IMicrophoneDeviceManagerCallback>::AddResult::kAdded) return kFailure;
    if (m_pDeviceManager == nullptr) return kFailure;
    void* pManager = nullptr;
    if (FAILED(m_pDeviceManager->GetDeviceTypeManager(DT_MICROPHONE, &pManager)) || pManager == nullptr) return kFailure;
    m_bBound = true;
    return ToPublic(static_cast<IMicrophoneDeviceManager*>(pManager)->RegisterCallback(this));
}

OrvResult CMicrophoneDeviceManagerWrapper::UnregisterCallback(IMicrophoneDeviceManagerCallback* pSink) {
    if (m_sinks.Remove(pSink)) {
        if (IMicrophoneDeviceManager* pManager = Manager()) pManager->UnregisterCallback(this);
    }
    return 0;
}

template <typename Fn>
OrvResult CMicrophoneDeviceManagerWrapper::Forward(Fn&& fn) {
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
