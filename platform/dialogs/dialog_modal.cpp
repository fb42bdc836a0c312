// CDialog: the window's life (creation from the template, destruction), the
// modal loop and the list of open dialogs.
#include <algorithm>

#include "platform/dialogs/control_windows.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/dialogs/front_end.h"
#include "platform/dialogs/link_ctrl.h"

namespace {

// CreateDialogWindow registers this class on first use, and every dialog in the process shares it.
constexpr const char16_t* kDialogClassName = u"DialogWindow";

// Dialogs with a window, in the order they were opened. Only the
// user-interface thread touches it.
std::vector<CDialog*>& OpenDialogList() {
    static std::vector<CDialog*> open;
    return open;
}

// Trackbars get a CSliderCtrl and links a CMFCLinkCtrl so that the dynamic_casts in WM_HSCROLL and
// ClickControl find them; Static, Icon and VideoHost fall to CStatic.
std::unique_ptr<CWnd> MakeLibraryControl(ControlKind kind) {
    switch (kind) {
    case ControlKind::Trackbar: return std::make_unique<CSliderCtrl>();
    case ControlKind::LinkButton: return std::make_unique<CMFCLinkCtrl>();
    case ControlKind::DefPushButton:
    case ControlKind::PushButton:
    case ControlKind::GroupBox: return std::make_unique<CButton>();
    default: return std::make_unique<CStatic>();
    }
}

}  // namespace

std::vector<CDialog*> CDialog::OpenDialogs() { return OpenDialogList(); }

CDialog* CDialog::ActiveDialog() {
    const auto& open = OpenDialogList();
    return open.empty() ? nullptr : open.back();
}

CDialog* CDialog::FromHandle(HWND hwnd) {
    for (CDialog* dialog : OpenDialogList()) {
        if (hwnd != nullptr && dialog->GetSafeHwnd() == hwnd) {
            return dialog;
        }
    }
    return nullptr;
}

// WM_NCCREATE carries the pointer given to CreateWindowExW, so m_hWnd is usable before
// CreateWindowExW returns. Messages that come earlier find no pointer and go to DefWindowProcW.
// WM_NCCREATE itself also goes there, which lets creation go on. WM_NCDESTROY clears the pointer,
// so no later message reaches the dialog.
LRESULT CDialog::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* dialog = static_cast<CDialog*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
        dialog->m_hWnd = hwnd;
    }
    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    if (dialog == nullptr || message == WM_NCCREATE || message == WM_NCDESTROY) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return dialog->WindowProc(message, wParam, lParam);
}

bool CDialog::CreateDialogWindow() {
    WNDCLASSW existing{};
    // The class is registered only when GetClassInfoW does not find it, and
    // ERROR_CLASS_ALREADY_EXISTS still counts as success.
    if (!GetClassInfoW(nullptr, kDialogClassName, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CDialog::StaticWindowProc;
        wc.lpszClassName = kDialogClassName;
        if (RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
    }
    if (!RegisterControlClasses()) {
        return false;
    }
    const DWORD style = WS_POPUP | WS_CAPTION | (m_template.system_menu ? WS_SYSMENU : 0);
    // Sizes convert from dialog units with integer division: a template of 200 x 100 gives 200*6/4
    // = 300 by 100*13/8 = 162 pixels.
    const HWND hwnd = CreateWindowExW(0, kDialogClassName, m_template.caption, style, 0, 0,
                                      DialogUnitsToPixelsX(m_template.cx), DialogUnitsToPixelsY(m_template.cy),
                                      nullptr, nullptr, nullptr, this);
    if (hwnd == nullptr) {
        return false;
    }
    m_hWnd = hwnd;
    // Added before WM_INITDIALOG, so ActiveDialog() already returns this dialog inside
    // OnInitDialog.
    OpenDialogList().push_back(this);
    m_sysmenu.clear();
    m_icon_big = m_icon_small = nullptr;
    // all_of stops at the first control that fails, and DoModal then removes the partial window
    // through DestroyDialogWindow.
    return std::all_of(m_template.controls.begin(), m_template.controls.end(),
                       [this](const ControlTemplate& control) { return CreateControl(control); });
}

// A bound member is used when there is one. Otherwise a library object is made and kept in m_owned
// until the window goes. The ID travels as the child ID through the HMENU argument.
bool CDialog::CreateControl(const ControlTemplate& control) {
    CWnd* window = nullptr;
    if (const auto bound = m_bound.find(control.id); bound != m_bound.end()) {
        window = bound->second;
    } else {
        window = m_owned.emplace_back(MakeLibraryControl(control.kind)).get();
    }
    const DWORD style = WS_CHILD | (control.initially_hidden ? 0 : WS_VISIBLE) |
                        (control.initially_disabled ? WS_DISABLED : 0);
    const HWND hwnd = CreateWindowExW(
        0, ControlClassName(control.kind), control.text != nullptr ? control.text : u"", style,
        DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y), DialogUnitsToPixelsX(control.cx),
        DialogUnitsToPixelsY(control.cy), m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
        nullptr, nullptr);
    if (hwnd == nullptr) {
        return false;
    }
    window->m_hWnd = hwnd;
    window->m_pOwner = this;
    window->m_nId = control.id;
    ::EnableWindow(hwnd, control.initially_disabled ? FALSE : TRUE);
    ::ShowWindow(hwnd, control.initially_hidden ? SW_HIDE : SW_SHOW);
    m_controls[control.id] = window;
    return true;
}

// Does nothing without a window, so the destructor that runs after a finished DoModal has no work.
void CDialog::DestroyDialogWindow() {
    const HWND hwnd = m_hWnd;
    if (hwnd == nullptr) {
        return;
    }
    auto& open = OpenDialogList();
    // Removed before DestroyWindow, so during WM_DESTROY FromHandle no longer finds this dialog
    // and ActiveDialog returns the one below.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    DestroyWindow(hwnd);
    // Bound members survive with a null handle while owned objects are freed, so no pointer from
    // GetDlgItem or Controls may be kept past this.
    for (const auto& [id, control] : m_controls) {
        control->m_hWnd = nullptr;
    }
    m_controls.clear();
    m_owned.clear();
    m_hWnd = nullptr;
}

// Returns null when there is nothing to disable or the owner is already disabled, so DoModal
// re-enables only a window it disabled itself.
CWnd* CDialog::DisableOwner() {
    CWnd* owner = m_pParent != nullptr && m_pParent->GetSafeHwnd() != nullptr ? m_pParent : ActiveDialog();
    if (owner == nullptr || owner == this || !owner->IsWindowEnabled()) {
        return nullptr;
    }
    owner->EnableWindow(FALSE);
    return owner;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd != nullptr) {
        return -1;
    }
    m_end_requested = false;
    m_result = -1;
    CWnd* owner = DisableOwner();
    bool loop_ended = true;
    WPARAM quit_code = 0;
    if (CreateDialogWindow()) {
        m_modal_running = true;
        SendMessage(WM_INITDIALOG);
        // When OnInitDialog calls EndDialog, showing and the loop are skipped and that result is
        // returned.
        if (!m_end_requested) {
            ::ShowWindow(m_hWnd, SW_SHOW);
            m_shown = true;
            if (DialogFrontEnd* front_end = GetDialogFrontEnd()) {
                front_end->DialogShown(*this);
            }
            loop_ended = RunModalLoop(&quit_code);
        }
        m_modal_running = false;
    }
    // The owner comes back before this window goes, so that it is the one
    // that is active again.
    if (owner != nullptr) {
        owner->EnableWindow(TRUE);
    }
    DestroyDialogWindow();
    if (!loop_ended) {
        PostQuitMessage(static_cast<int>(quit_code));
        return -1;
    }
    return m_result;
}

bool CDialog::RunModalLoop(WPARAM* quit_code) {
    MSG msg{};
    // The flag is read only between messages. For a dialog below the active one, it is seen only
    // after the inner dialog's DoModal, running inside one of this loop's handlers, has returned.
    while (!m_end_requested) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT; the exit code is kept so DoModal can post it again.
        if (got == 0) {
            *quit_code = msg.wParam;
            return false;
        }
        if (got == -1) {
            m_result = -1;
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void CDialog::EndDialog(int result) {
    // Ignored when there is no window. Calls made before the loop reads the flag overwrite one
    // another, so the last result wins.
    if (m_hWnd == nullptr) {
        return;
    }
    m_result = result;
    m_end_requested = true;
    // A loop waiting for messages has to look at the flag again.
    PostMessage(WM_NULL);
}
