// CDialog: message map, standard handlers and the actions a front end makes.
#include "platform/dialogs/dialog.h"

#include "platform/dialogs/front_end.h"
#include "platform/dialogs/link_ctrl.h"

CDialog::CDialog(const DialogTemplate& dialog_template, CWnd* parent)
    : m_template(dialog_template), m_pParent(parent) {}

// StaticWindowProc finds the dialog through GWLP_USERDATA, so with it zeroed the WM_DESTROY on
// this path goes to DefWindowProcW, and neither OnDestroy nor DialogClosed runs.
CDialog::~CDialog() {
    // The derived parts are gone: no handler may run for the last messages.
    if (const HWND hwnd = m_hWnd) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    DestroyDialogWindow();
}

// CreateControl reads the bindings, so they take effect at the next window creation; binding an ID
// again replaces the earlier member.
void CDialog::BindControl(int id, CWnd& control) { m_bound[id] = &control; }

void CDialog::MapCommand(int id, std::function<void()> handler) { m_commands[id] = std::move(handler); }

void CDialog::MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
    m_messages[message] = std::move(handler);
}

// Null before DoModal creates the window, and again after DestroyDialogWindow clears the map.
CWnd* CDialog::GetDlgItem(int id) {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Walks the template rather than the map so that the order follows the resource; IDs without a
// window are skipped, giving an empty list while the dialog is closed.
std::vector<CWnd*> CDialog::Controls() {
    std::vector<CWnd*> controls;
    for (const ControlTemplate& control : m_template.controls) {
        if (CWnd* window = GetDlgItem(control.id)) {
            controls.push_back(window);
        }
    }
    return controls;
}

// An ID that is not in the template reads as Static.
ControlKind CDialog::KindOf(int id) const {
    for (const ControlTemplate& control : m_template.controls) {
        if (control.id == id) {
            return control.kind;
        }
    }
    return ControlKind::Static;
}

CWnd* CDialog::FindControlByHandle(HWND hwnd) {
    for (const auto& [id, control] : m_controls) {
        if (control->GetSafeHwnd() == hwnd) {
            return control;
        }
    }
    return nullptr;
}

bool CDialog::ClickControl(int id) {
    CWnd* control = GetDlgItem(id);
    if (control == nullptr || !IsWindowEnabled() || !control->IsWindowEnabled()) {
        return false;
    }
    // A link's URL opens before the command is sent, and only when a front end is installed and
    // the URL is not empty.
    auto* link = dynamic_cast<CMFCLinkCtrl*>(control);
    DialogFrontEnd* front_end = GetDialogFrontEnd();
    if (link != nullptr && front_end != nullptr && !link->GetURL().empty()) {
        front_end->OpenUrl(link->GetURL());
    }
    // BN_CLICKED goes in the high word and the control's handle in lParam, as a real click would
    // send them.
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
    return true;
}

bool CDialog::SystemCommand(UINT command) {
    if (m_hWnd == nullptr || !IsWindowEnabled()) {
        return false;
    }
    SendMessage(WM_SYSCOMMAND, command, 0);
    return true;
}

void CDialog::SetIcon(HICON icon, BOOL big) {
    (big ? m_icon_big : m_icon_small) = icon;
    NotifyChanged();
}

void CDialog::AppendSystemMenuItem(UINT id, const wstring16& text) {
    m_sysmenu.emplace_back(id, text);
    NotifyChanged();
}

void CDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) {
        SendMessage(WM_CLOSE);
        return;
    }
    DefWindowProcW(m_hWnd, WM_SYSCOMMAND, nID, lParam);
}

// A mapped handler replaces the default, so mapping IDOK or IDCANCEL stops OnOK or OnCancel from
// being called for it; other unmapped IDs are ignored.
void CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    const int id = LOWORD(wParam);
    const auto it = m_commands.find(id);
    if (it != m_commands.end()) {
        it->second();
    } else if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

// A mapped message never reaches StandardHandler, so mapping WM_DESTROY would skip OnDestroy and
// DialogClosed.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto it = m_messages.find(message);
    if (it != m_messages.end()) {
        return it->second(wParam, lParam);
    }
    return StandardHandler(message, wParam, lParam);
}

LRESULT CDialog::StandardHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    // A dialog's close box means Cancel.
    case WM_CLOSE: OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_HSCROLL:
        // The slider is null when lParam is not the handle of one of this dialog's controls, or
        // when that control is not a CSliderCtrl.
        OnHScroll(LOWORD(wParam), HIWORD(wParam),
                  dynamic_cast<CSliderCtrl*>(FindControlByHandle(reinterpret_cast<HWND>(lParam))));
        return 0;
    case WM_DESTROY: {
        OnDestroy();
        DialogFrontEnd* front_end = GetDialogFrontEnd();
        // m_shown is set only once the window is really shown, so a dialog ended inside
        // OnInitDialog gets no DialogClosed without a DialogShown.
        if (m_shown && front_end != nullptr) {
            front_end->DialogClosed(*this);
        }
        m_shown = false;
        return 0;
    }
    default: return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}
