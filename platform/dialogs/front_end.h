// What shows the dialog model to a person (or a script, or a test). The
// library calls these on the user-interface thread.
#pragma once

#include "platform/dialogs/afxdialogs.h"

// An open message box. The front end calls Dismiss() (on the user-interface
// thread) when the person presses OK; the box's modal loop then returns.
class MessageBoxRequest {
public:
    MessageBoxRequest(wstring16 caption, wstring16 text) : caption(std::move(caption)), text(std::move(text)) {}
    const wstring16 caption;
    const wstring16 text;
    bool IsDismissed() const { return m_dismissed; }
    void Dismiss();

private:
    bool m_dismissed = false;
};

class DialogFrontEnd {
public:
    virtual ~DialogFrontEnd() = default;
    // A dialog finished WM_INITDIALOG and its modal loop is about to run.
    virtual void DialogShown(CDialog& dialog) = 0;
    // The dialog's window is about to be destroyed.
    virtual void DialogClosed(CDialog& dialog) = 0;
    // A control's text, enabled or visible state or position changed
    // (id 0: the dialog's own caption or state).
    virtual void ControlChanged(CDialog& dialog, int id) = 0;
    // A message box opens; it stays open until box.Dismiss().
    virtual void ShowMessageBox(MessageBoxRequest& box) = 0;
    // A link button was clicked.
    virtual void OpenUrl(const wstring16& url) = 0;
};

// Installs the front end for the process (not owned). Without one, message
// boxes are dismissed at once and nothing is shown.
void SetDialogFrontEnd(DialogFrontEnd* front_end);
DialogFrontEnd* GetDialogFrontEnd();
