// AfxMessageBox: a box shown by the front end, with a message loop of its own
// so that posted messages and timers keep arriving while it is open.
#include "platform/dialogs/message_box.h"

#include "platform/dialogs/front_end.h"

namespace {

// Returns false when a WM_QUIT ended the loop; its code is in *quit_code.
bool PumpUntilDismissed(const MessageBoxRequest& box, WPARAM* quit_code) {
    MSG msg{};
    while (!box.IsDismissed()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            *quit_code = msg.wParam;
            return false;
        }
        if (got == -1) {
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace

int AfxMessageBox(const wstring16& text, UINT nType) {
    (void)nType;
    DialogFrontEnd* front_end = GetDialogFrontEnd();
    if (front_end == nullptr) {
        return IDOK;
    }
    CWinApp* app = AfxGetApp();
    MessageBoxRequest box(app != nullptr ? app->AppName() : wstring16(), text);
    // The box is modal to the active dialog, as the platform's box is to its
    // owner: clicks there are ignored until it is dismissed.
    CDialog* owner = CDialog::ActiveDialog();
    if (owner != nullptr && owner->IsWindowEnabled()) {
        owner->EnableWindow(FALSE);
    } else {
        owner = nullptr;
    }
    front_end->ShowMessageBox(box);
    WPARAM quit_code = 0;
    const bool dismissed = PumpUntilDismissed(box, &quit_code);
    front_end->MessageBoxClosed(box);
    if (owner != nullptr && CDialog::FromHandle(owner->GetSafeHwnd()) == owner) {
        owner->EnableWindow(TRUE);
    }
    if (!dismissed) {
        PostQuitMessage(static_cast<int>(quit_code));
    }
    return IDOK;
}
