/*
 * Signal is a latch: once set, every Wait returns true at once. ActingCallback counts events under
 * its mutex and runs its action in the first event only, setting entered before and finished
 * after, so a test can act while the callback is still inside. EnablePanEvent and MovePanUntilSeen
 * drive the simulated camera: enable the pan event, then keep changing the pan until the count
 * rises.
 */
#include "devhub/core/tests/support/ks_event_probe.h"

#include "platform/ks/ks.h"

namespace devhub_test {

void Signal::Set() {
    std::lock_guard lock(m_mutex);
    m_bSet = true;
    m_changed.notify_all();
}

bool Signal::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_bSet; });
}

LONG ActingCallback::OnKsEvent(LONG_PTR, const GUID*, ULONG, ULONG, void*) {
    bool bFirst = false;
    {
        std::lock_guard lock(m_mutex);
        // The first event is chosen under the lock, so the action runs once even if events
        // overlap.
        bFirst = ++m_nEvents == 1;
    }
    // Waiters are woken before the action runs, so WaitForMoreThan sees the first event even while
    // the action blocks.
    m_changed.notify_all();
    if (!bFirst) return S_OK;
    entered.Set();
    if (action) action();
    finished.Set();
    return S_OK;
}

int ActingCallback::Events() {
    std::lock_guard lock(m_mutex);
    return m_nEvents;
}

bool ActingCallback::WaitForMoreThan(int nSeen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_nEvents > nSeen; });
}

bool EnablePanEvent(IKSDevManager& ks, LONG lDeviceId, CKsEventListener** ppListener) {
    CKsEventListener* pListener = nullptr;
    // Only S_OK counts as success. On failure ppListener is left untouched.
    if (ks.EnableEvent(lDeviceId, &kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN, 0, nullptr, 0, &pListener) != S_OK) {
        return false;
    }
    if (ppListener != nullptr) *ppListener = pListener;
    return true;
}

bool MovePanUntilSeen(IKSDevManager& ks, LONG lDeviceId, ActingCallback& callback) {
    // The count is taken before the first move, so only an event arriving after this call ends the
    // loop.
    const int nSeen = callback.Events();
    for (LONG i = 1; i < 2000; ++i) {
        // Values cycle through 1..99 and then 0, so each call sets a value different from the
        // last; i = 99 gives 99, then i = 100 gives 0.
        ks.SetCameraControl(lDeviceId, KSPROPERTY_CAMERACONTROL_PAN, i % 100, KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL);
        if (callback.WaitForMoreThan(nSeen, std::chrono::milliseconds(5))) return true;
    }
    return false;
}

}  // namespace devhub_test
