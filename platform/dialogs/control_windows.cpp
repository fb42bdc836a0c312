// Control window classes; the trackbar keeps its state in the window, so a
// new window starts with the default range and position.
#include "platform/dialogs/control_windows.h"

#include <algorithm>
#include <utility>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/front_end.h"
#include "platform/dialogs/trackbar_messages.h"
#include "platform/windows/winuser.h"

namespace {

struct TrackbarState {
    LONG min = 0;
    LONG max = 100;
    LONG pos = 0;
    LONG line = 1;
    LONG page = 20;
    LONG tic = 1;

    // Keeps min <= pos <= max by raising max to min when they cross; for example, min 50, max 10,
    // pos 70 becomes max 50, pos 50.
    void Clamp() {
        max = std::max(max, min);
        pos = std::clamp(pos, min, max);
    }
};

// A visible slider has to follow every change, whoever made it.
void NotifyTrackbarChanged(HWND hwnd) {
    // Does nothing when there is no front end or the parent window is not a CDialog.
    DialogFrontEnd* front_end = GetDialogFrontEnd();
    CDialog* dialog = CDialog::FromHandle(GetParent(hwnd));
    if (front_end != nullptr && dialog != nullptr) {
        front_end->ControlChanged(*dialog, GetDlgCtrlID(hwnd));
    }
}

LRESULT ChangeTrackbar(HWND hwnd, TrackbarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG value = static_cast<LONG>(lParam);
    switch (message) {
    case TBM_SETPOS: state.pos = value; break;
    case TBM_SETRANGE:
        // TBM_SETRANGE packs min in the low word and max in the high word, each read as signed
        // 16-bit; for example, lParam 0x0064FFF6 gives min -10 and max 100.
        state.min = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        state.max = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        break;
    case TBM_SETRANGEMIN: state.min = value; break;
    case TBM_SETRANGEMAX: state.max = value; break;
    // Only TBM_SETTICFREQ reaches here from TrackbarMessage; it stores wParam and returns without
    // clamping or notifying, since range and position are unchanged.
    default: state.tic = static_cast<LONG>(wParam); return 0;  // TBM_SETTICFREQ
    }
    // Clamping after each change means an out-of-range position, or a min above max, is corrected
    // before the front end sees it.
    state.Clamp();
    NotifyTrackbarChanged(hwnd);
    return 0;
}

LRESULT TrackbarMessage(HWND hwnd, TrackbarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TBM_GETPOS: return state.pos;
    case TBM_GETRANGEMIN: return state.min;
    case TBM_GETRANGEMAX: return state.max;
    case TBM_GETPAGESIZE: return state.page;
    case TBM_GETLINESIZE: return state.line;
    // Returns the previous size; page and line changes are neither clamped nor reported to the
    // front end.
    case TBM_SETPAGESIZE: return std::exchange(state.page, static_cast<LONG>(lParam));
    case TBM_SETLINESIZE: return std::exchange(state.line, static_cast<LONG>(lParam));
    case TBM_SETPOS:
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
    case TBM_SETTICFREQ: return ChangeTrackbar(hwnd, state, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT TrackbarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TrackbarState));
    }
    // Read after the possible store above, so WM_NCCREATE itself is handled with the new state.
    auto* state = reinterpret_cast<TrackbarState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // After the state is freed, this message and any later one, like any before WM_NCCREATE, go to
    // DefWindowProcW.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete state;
        state = nullptr;
    }
    if (state == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return TrackbarMessage(hwnd, *state, message, wParam, lParam);
}

bool RegisterClassOnce(const char16_t* name, WNDPROC procedure) {
    WNDCLASSW existing{};
    // A class registered by an earlier call counts as success without registering it again.
    if (GetClassInfoW(nullptr, name, &existing)) {
        return true;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = name;
    // It also succeeds when registration fails only because the class already exists by then.
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool RegisterControlClasses() {
    // Both registrations are attempted even if the first one fails.
    const bool plain = RegisterClassOnce(kControlClassName, DefWindowProcW);
    const bool trackbar = RegisterClassOnce(kTrackbarClassName, TrackbarWindowProc);
    return plain && trackbar;
}

const char16_t* ControlClassName(ControlKind kind) {
    // Every kind other than Trackbar uses the plain class.
    return kind == ControlKind::Trackbar ? kTrackbarClassName : kControlClassName;
}
