// CSliderCtrl: a horizontal trackbar. Its range and position live in the
// trackbar window (TBM_ messages, trackbar_messages.h), so each new window
// starts fresh. The front end moves it with MoveTo(); the dialog then
// receives WM_HSCROLL with the new position.
#pragma once

#include "platform/dialogs/cwnd.h"
#include "platform/dialogs/trackbar_messages.h"

class CSliderCtrl : public CWnd {
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int position);
    int GetPos() const;
    void SetTicFreq(int frequency);
    int SetPageSize(int size);
    int SetLineSize(int size);
    // What a person's drag does: clamp to the range, set the position and
    // send the dialog one WM_HSCROLL (TB_THUMBPOSITION, position).
    void MoveTo(int position);
};
