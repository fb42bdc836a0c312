// CSliderCtrl: the trackbar window's messages behind MFC-style calls.
#include "platform/dialogs/slider_ctrl.h"

#include <algorithm>

#include "platform/dialogs/dialog.h"

// Only the second message carries the redraw flag, so at most one redraw is asked for, and only
// after both ends are set.
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), maximum);
}

int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }

int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }

void CSliderCtrl::SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }

int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }

void CSliderCtrl::SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }

int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }

int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }

// Does nothing without a window or an owner. The range must have its minimum not above its
// maximum, as std::clamp requires.
void CSliderCtrl::MoveTo(int position) {
    const HWND hwnd = m_hWnd;
    if (hwnd == nullptr || Owner() == nullptr) {
        return;
    }
    SetPos(std::clamp(position, GetRangeMin(), GetRangeMax()));
    // The position is read back from the trackbar, so the message reports what it holds. With
    // range 0..100, MoveTo(150) sets 100 and sends 100. Only 16 bits fit in the high word.
    const auto pos = static_cast<WORD>(GetPos());
    SendMessageW(Owner()->GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(hwnd));
}
