// Event requests of CKsDevice and the lifetime of its listeners.
#include <algorithm>
#include <new>
#include <utility>

#include "devhub/camera/ks_device.h"
#include "devhub/camera/ks_io.h"
#include "devhub/support/try_allocate.h"

HRESULT CKsDevice::QueryEventSetSupport(const GUID* pSet) {
    if (pSet == nullptr) return E_POINTER;
    KSEVENT request = KsMakeRequest(*pSet, 0, KSEVENT_TYPE_SETSUPPORT);
    return SendToDevice(IOCTL_KS_ENABLE_EVENT, &request, sizeof(request), nullptr, 0, nullptr);
}

HRESULT CKsDevice::QueryEventSupport(const GUID* pSet, ULONG ulEventId) {
    if (pSet == nullptr) return E_POINTER;
    KSEVENT request = KsMakeRequest(*pSet, ulEventId, KSEVENT_TYPE_BASICSUPPORT);
    ULONG ulAnswer = 0;
    return SendToDevice(IOCTL_KS_ENABLE_EVENT, &request, sizeof(request), &ulAnswer, sizeof(ulAnswer), nullptr);
}

HRESULT CKsDevice::EnableEvent(const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData, BYTE bFlag,
                               CKsEventListener** ppListener) {
    if (pSet == nullptr || ppListener == nullptr) return E_POINTER;
    // Room in the list before the thread starts: a running listener could
    // only be ended by waiting for its callback, which may want our owner's
    // lock.
    if (!TryAllocate([&] { ReserveOneMore(&m_listeners); })) return E_FAIL;
    std::unique_ptr<CKsEventListener> listener(new (std::nothrow)
                                                   CKsEventListener(m_szDevicePath, m_pCallback, m_lContext));
    // Each failure from here on returns E_FAIL, and the unique_ptr destroys the listener. A
    // listener whose Configure or thread creation failed has no thread, so destroying it waits on
    // nothing.
    if (!listener) return E_FAIL;
    if (FAILED(listener->Configure(*pSet, ulEventId, ulDataSize, pData, bFlag))) return E_FAIL;
    if (FAILED(listener->Start())) return E_FAIL;
    // The raw pointer is taken before the move. It stays valid while the list owns the listener
    // and is the key DisableEvent looks for.
    CKsEventListener* pListener = listener.get();
    m_listeners.push_back(std::move(listener));
    *ppListener = pListener;
    return S_OK;
}

HRESULT CKsDevice::DisableEvent(CKsEventListener* pListener) {
    std::unique_ptr<CKsEventListener> taken;
    // taken goes out of scope here, which destroys the listener and stops its thread before
    // DisableEvent returns.
    return DetachEventListener(pListener, &taken);
}

HRESULT CKsDevice::DetachEventListener(CKsEventListener* pListener, std::unique_ptr<CKsEventListener>* pTaken) {
    auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                              [pListener](const auto& listener) { return listener.get() == pListener; });
    // A null or unknown pointer leaves the list and *pTaken unchanged.
    if (pListener == nullptr || found == m_listeners.end()) return E_INVALIDARG;
    *pTaken = std::move(*found);
    m_listeners.erase(found);
    return S_OK;
}

LONG CKsDevice::StartEventListeners() {
    // Start's results are ignored, and Start does nothing for a listener already running, so the
    // count is of listeners, not of threads started.
    for (auto& listener : m_listeners) listener->Start();
    return static_cast<LONG>(m_listeners.size());
}

LONG CKsDevice::StopEventListeners() {
    for (auto& listener : m_listeners) listener->Stop();
    return static_cast<LONG>(m_listeners.size());
}

// The member list is left empty. Listeners enabled while these are out go into it, and
// AttachEventListeners appends the returned ones after them.
KsEventListeners CKsDevice::DetachEventListeners() { return std::exchange(m_listeners, {}); }

void CKsDevice::AttachEventListeners(KsEventListeners* pListeners) {
    // When the reserve fails nothing is moved, so every listener stays with the caller.
    if (!TryAllocate([&] { m_listeners.reserve(m_listeners.size() + pListeners->size()); })) return;
    for (auto& listener : *pListeners) m_listeners.push_back(std::move(listener));
    pListeners->clear();
}
