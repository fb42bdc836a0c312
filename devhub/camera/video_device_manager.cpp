// CVideoDeviceManager's life, callback list and events.
#include "devhub/camera/video_device_manager.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "devhub/camera/camera_property_sets.h"
#include "devhub/support/registered_messages.h"
#include "devhub/support/try_allocate.h"
#include "include/devhub.h"

namespace {

ULONG NextSerial() {
    static std::atomic<ULONG> s_ulLast{0};
    return ++s_ulLast;
}

}  // namespace

CVideoDeviceManager::CVideoDeviceManager(IRKDeviceManager* pCore) : m_ulSerial(NextSerial()) {
    if (pCore == nullptr) return;
    m_pDeviceManager = pCore;
    IKSDevManager* pKsDevManager = nullptr;
    if (SUCCEEDED(pCore->GetKSDevManager(&pKsDevManager)) && pKsDevManager != nullptr &&
        SUCCEEDED(pKsDevManager->RegisterCallback(static_cast<IKSDevManagerCallback*>(this)))) {
        m_pKsDevManager = pKsDevManager;
    }
    m_pCallbackWnd.reset(new (std::nothrow) CRegisteredMessageWnd(this));
}

CVideoDeviceManager::~CVideoDeviceManager() {
    Detach();
    // The window goes first: its last messages find the manager whole.
    m_pCallbackWnd.reset();
}

// Off the device map (waiting for a report in progress on a listener
// thread) and away from the core; callbacks forgotten.
void CVideoDeviceManager::Detach() {
    if (m_pKsDevManager != nullptr) m_pKsDevManager->UnregisterCallback(static_cast<IKSDevManagerCallback*>(this));
    std::lock_guard lock(m_callbacksLock);
    m_pKsDevManager = nullptr;
    m_pDeviceManager = nullptr;
    m_callbacks.clear();
}

LONG CVideoDeviceManager::Release() {
    Detach();
    {
        std::lock_guard lock(m_callbacksLock);
        // Released by a callback of ours, or while one runs on another
        // thread: the relay frees the manager once it has unwound.
        if (m_nRelayDepth > 0) {
            m_bReleasePending = true;
            return S_OK;
        }
    }
    delete this;
    return S_OK;
}

LONG CVideoDeviceManager::RegisterCallback(IVideoDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    if (std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) != m_callbacks.end()) return S_OK;
    return TryAllocate([&] { m_callbacks.push_back(pCallback); }) ? S_OK : E_FAIL;
}

// Waits for a call to the callback under way on another thread: its caller
// may free it once this returns. A call on this thread is the caller's own.
LONG CVideoDeviceManager::UnregisterCallback(IVideoDeviceManagerCallback* pCallback) {
    std::unique_lock lock(m_callbacksLock);
    auto found = std::find(m_callbacks.begin(), m_callbacks.end(), pCallback);
    if (found == m_callbacks.end()) return E_FAIL;
    m_callbacks.erase(found);
    const std::thread::id self = std::this_thread::get_id();
    m_callEnded.wait(lock, [&] {
        return std::none_of(m_calls.begin(), m_calls.end(), [&](const CallInProgress& call) {
            return call.pCallback == pCallback && call.thread != self;
        });
    });
    return S_OK;
}

bool CVideoDeviceManager::BeginCall(IVideoDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    if (pCallback == nullptr || m_bReleasePending) return false;
    if (std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) == m_callbacks.end()) return false;
    return TryAllocate([&] { m_calls.push_back({pCallback, std::this_thread::get_id()}); });
}

void CVideoDeviceManager::EndCall(IVideoDeviceManagerCallback* pCallback) {
    {
        std::lock_guard lock(m_callbacksLock);
        const std::thread::id self = std::this_thread::get_id();
        auto found = std::find_if(m_calls.begin(), m_calls.end(), [&](const CallInProgress& call) {
            return call.pCallback == pCallback && call.thread == self;
        });
        if (found != m_calls.end()) m_calls.erase(found);
    }
    m_callEnded.notify_all();
}

// Walks a copy without the lock: a callback may change the list, or call
// the manager from another thread while it waits. One removed by an earlier
// one is skipped, and after a release nothing more is called.
template <typename Fn>
void CVideoDeviceManager::RelayToCallbacks(Fn&& fn) {
    std::vector<IVideoDeviceManagerCallback*> callbacks;
    {
        std::lock_guard lock(m_callbacksLock);
        if (!TryAllocate([&] { callbacks = m_callbacks; })) return;
        ++m_nRelayDepth;
    }
    for (IVideoDeviceManagerCallback* pCallback : callbacks) {
        if (!BeginCall(pCallback)) continue;
        fn(pCallback);
        EndCall(pCallback);
    }
    bool bDelete = false;
    {
        std::lock_guard lock(m_callbacksLock);
        bDelete = --m_nRelayDepth == 0 && m_bReleasePending;
    }
    if (bDelete) delete this;
}

void CVideoDeviceManager::PostToWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg != 0 && m_pCallbackWnd) m_pCallbackWnd->Post(uMsg, wParam, lParam);
}

LONG CVideoDeviceManager::OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG, void*) {
    // On a listener thread: only the notification set reaches the callbacks,
    // and only by way of the window.
    if (pEventSet == nullptr || *pEventSet != kCameraNotifyEventSet) return S_OK;
    PostToWindow(GetRegisteredMessages().uCameraEvent, static_cast<WPARAM>(lContext), static_cast<LPARAM>(ulEventId));
    return S_OK;
}

LONG CVideoDeviceManager::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_VIDEO) PostToWindow(GetRegisteredMessages().uDeviceArrival, static_cast<WPARAM>(lDeviceId), 0);
    return S_OK;
}

LONG CVideoDeviceManager::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_VIDEO) PostToWindow(GetRegisteredMessages().uDeviceRemoval, static_cast<WPARAM>(lDeviceId), 0);
    return S_OK;
}

LONG CVideoDeviceManager::OnDeviceListReset() {
    PostToWindow(GetRegisteredMessages().uDeviceListUpdated, 0, 0);
    return S_OK;
}

LONG CVideoDeviceManager::OnDevicePnPEvent(LONG, LONG, LONG) { return S_OK; }
LONG CVideoDeviceManager::OnPowerEvent(LONG) { return S_OK; }
LONG CVideoDeviceManager::OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) { return S_OK; }

LRESULT CVideoDeviceManager::OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const RegisteredMessages& messages = GetRegisteredMessages();
    // A name the platform refused has number 0, which must match nothing.
    if (uMsg == 0) return 0;
    const LONG lDeviceId = static_cast<LONG>(wParam);
    if (uMsg == messages.uDeviceArrival) {
        RelayToCallbacks([&](IVideoDeviceManagerCallback* p) { p->OnDeviceArrival(lDeviceId); });
    } else if (uMsg == messages.uDeviceRemoval) {
        RelayToCallbacks([&](IVideoDeviceManagerCallback* p) { p->OnDeviceRemoval(lDeviceId); });
    } else if (uMsg == messages.uCameraEvent) {
        const LONG lEventId = static_cast<LONG>(lParam);
        RelayToCallbacks([&](IVideoDeviceManagerCallback* p) { p->OnDevicePropertyEvent(lDeviceId, 9, lEventId, 0); });
    } else if (uMsg == messages.uDeviceListUpdated) {
        RelayToCallbacks([](IVideoDeviceManagerCallback* p) { p->OnDeviceListReset(); });
    }
    return 0;
}
