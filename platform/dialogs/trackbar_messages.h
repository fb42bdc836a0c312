// Messages a trackbar window understands and the scroll codes it sends to
// its dialog with WM_HSCROLL. Code may use these directly on the control's
// handle or go through CSliderCtrl.
#pragma once

#include "platform/windows/winuser.h"

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;          // wParam: redraw, lParam: position
constexpr UINT TBM_SETRANGE = WM_USER + 6;        // lParam: minimum in the low word, maximum in the high word
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;     // lParam: minimum
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;     // lParam: maximum
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;     // wParam: frequency
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;    // lParam: size; answers the old one
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;    // lParam: size; answers the old one
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// Scroll codes in LOWORD(wParam) of WM_HSCROLL.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// Controls tell their dialog about drawing and other events with WM_NOTIFY
// (lParam: an NMHDR); a trackbar asks about custom drawing with
// NM_CUSTOMDRAW, and an answer of 0 means default drawing.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
