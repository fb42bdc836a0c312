// Runs the device checks one after the other on the user-interface thread.
// A check's message box pumps messages, so device events can ask for another
// check while one is still open; that check is noted and run when the open
// one has finished, instead of stacking a second box on the first.
#pragma once

#include <functional>

enum DeviceCheck : unsigned {
    kCameraCheck = 1,
    kSpeakerphoneCheck = 2,
};

class CCheckSequencer {
public:
    explicit CCheckSequencer(std::function<void(DeviceCheck)> runCheck) : m_runCheck(std::move(runCheck)) {}

    // Runs the requested checks (a mask of DeviceCheck) now, or, when called
    // from inside a running check, as soon as that check has returned. A
    // check asked for several times meanwhile runs once.
    void Request(unsigned checks);

    bool IsRunning() const { return m_bRunning; }

private:
    std::function<void(DeviceCheck)> m_runCheck;
    unsigned m_due = 0;
    bool m_bRunning = false;
};
