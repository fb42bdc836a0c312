// The camera test without a person: once the dialog shows, waits for
// pictures in the video frame, presses each pan and tilt button once, moves
// the zoom slider to both ends, and reads from the simulated camera itself
// that the head really moved and the lens really zoomed. Then it leaves
// the dialog with "Exit".
#pragma once

#include <chrono>
#include <optional>

#include "checkup/diagnostic_report.h"
#include "checkup/ui_work.h"
#include "platform/dialogs/afxdialogs.h"

class CAutoCameraTest {
public:
    // The dialog's WM_INITDIALOG succeeded and it is shown. User-interface
    // thread; the dialog must stay open until the test ends it.
    void Begin(CDialog& dialog);
    // The dialog has closed: what was checked. A dialog that never showed
    // (its start failed) is a failed test.
    TestReport Finish();

private:
    void WaitForPictures(CDialog& dialog);
    void CheckControls(CDialog& dialog);
    void Check(const std::string& key, bool passed, const std::string& seen);

    CUiWork m_work;
    bool m_bBegun = false;
    bool m_bDone = false;
    std::chrono::steady_clock::time_point m_deadline;
    TestReport m_result;
};
