// CWaitCursor: the busy cursor while it lives (nested ones count). Front
// ends that show cursors read WaitCursorShown(); the others ignore it.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// True while at least one CWaitCursor lives (user-interface thread).
bool WaitCursorShown();
