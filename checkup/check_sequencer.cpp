/*
 * Drains the mask of due checks, camera before speakerphone, without re-entering.
 */
#include "checkup/check_sequencer.h"

void CCheckSequencer::Request(unsigned checks) {
    m_due |= checks;
    if (m_bRunning) return;
    m_bRunning = true;
    while (m_due != 0) {
        const DeviceCheck next = (m_due & kCameraCheck) != 0 ? kCameraCheck : kSpeakerphoneCheck;
        // Cleared before the check runs, so a request made during it runs again.
        m_due &= ~static_cast<unsigned>(next);
        m_runCheck(next);
    }
    m_bRunning = false;
}
