// Test helpers for kernel-streaming events of the simulated camera: a
// one-shot signal with a deadline, a callback that acts inside the first
// event it gets, and a way to make the camera's driver fire an event.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "devhub/support/ks_dev_manager.h"
#include "platform/types/guid.h"

namespace devhub_test {

// The event set the simulated cameras report control changes in.
inline constexpr GUID kCameraEventSet = {0x7E3DA7C1, 0xD1B5, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};
inline constexpr auto kEventDeadline = std::chrono::seconds(20);

class Signal {
public:
    void Set();
    bool Wait(std::chrono::milliseconds timeout = kEventDeadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// Runs its action inside the first event only; later events just count.
class ActingCallback : public IKSDevManagerCallback {
public:
    LONG OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                   void* pData) override;
    int Events();
    // True once more than nSeen events have arrived; false after timeout.
    bool WaitForMoreThan(int nSeen, std::chrono::milliseconds timeout);

    std::function<void()> action;
    Signal entered;
    Signal finished;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nEvents = 0;
};

// Enables the pan-change event of device lDeviceId and moves the pan until
// the callback has seen more than it had: a listener enables its event on its
// own thread, so a change made before that is missed. The listener, when
// ppListener is given, is stored there.
bool EnablePanEvent(IKSDevManager& ks, LONG lDeviceId, CKsEventListener** ppListener = nullptr);
bool MovePanUntilSeen(IKSDevManager& ks, LONG lDeviceId, ActingCallback& callback);

}  // namespace devhub_test
