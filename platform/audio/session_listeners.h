// The clients registered for one audio session's notifications, shared by
// the session control object and the stream that reports a disconnection.
// Platform-internal.
#pragma once

#include <mutex>
#include <vector>

#include "platform/audio/audiopolicy.h"

namespace platform::audio {

class SessionListeners {
public:
    ~SessionListeners();

    HRESULT Add(IAudioSessionEvents* listener);
    HRESULT Remove(IAudioSessionEvents* listener);
    AudioSessionState State();
    void SetState(AudioSessionState state);
    // Tells every registered client, outside the lock (a client may
    // unregister from inside its call).
    void Disconnected(AudioSessionDisconnectReason reason);

private:
    std::vector<IAudioSessionEvents*> Snapshot();

    std::mutex m_mutex;
    std::vector<IAudioSessionEvents*> m_listeners;  // one reference each
    AudioSessionState m_state = AudioSessionStateInactive;
};

}  // namespace platform::audio
