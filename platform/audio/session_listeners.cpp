/*
 * Keeps one COM reference per registered listener under a mutex and notifies listeners from a copy
 * taken under that mutex, so each callback runs unlocked and may call Add or Remove.
 */
#include "platform/audio/session_listeners.h"

#include <algorithm>

namespace platform::audio {

SessionListeners::~SessionListeners() {
    for (IAudioSessionEvents* listener : m_listeners) listener->Release();
}

HRESULT SessionListeners::Add(IAudioSessionEvents* listener) {
    if (!listener) return E_POINTER;
    std::lock_guard lock(m_mutex);
    // A listener already present is refused with E_INVALIDARG, so it keeps exactly one reference.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return E_INVALIDARG;
    listener->AddRef();
    m_listeners.push_back(listener);
    return S_OK;
}

HRESULT SessionListeners::Remove(IAudioSessionEvents* listener) {
    if (!listener) return E_POINTER;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found == m_listeners.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        m_listeners.erase(found);
    }
    // Released after the lock is dropped, so a final release that runs the listener's own code
    // does not hold m_mutex.
    listener->Release();
    return S_OK;
}

AudioSessionState SessionListeners::State() {
    std::lock_guard lock(m_mutex);
    return m_state;
}

void SessionListeners::SetState(AudioSessionState state) {
    std::vector<IAudioSessionEvents*> listeners;
    {
        std::lock_guard lock(m_mutex);
        // Setting the current state again notifies nobody.
        if (m_state == state) return;
        m_state = state;
    }
    listeners = Snapshot();
    for (IAudioSessionEvents* listener : listeners) {
        listener->OnStateChanged(state);
        listener->Release();
    }
}

void SessionListeners::Disconnected(AudioSessionDisconnectReason reason) {
    {
        std::lock_guard lock(m_mutex);
        m_state = AudioSessionStateExpired;
    }
    for (IAudioSessionEvents* listener : Snapshot()) {
        listener->OnSessionDisconnected(reason);
        listener->Release();
    }
}

// Each copy carries its own reference, which the caller releases after its call, so a listener
// removed meanwhile stays alive until then.
std::vector<IAudioSessionEvents*> SessionListeners::Snapshot() {
    std::lock_guard lock(m_mutex);
    for (IAudioSessionEvents* listener : m_listeners) listener->AddRef();
    return m_listeners;
}

}  // namespace platform::audio
