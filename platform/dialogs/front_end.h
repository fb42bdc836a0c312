// What shows the dialog model to a person (or a script, or a test). The
// library calls these on the user-interface thread.
#pragma once

#include <atomic>
#include <utility>

#include "platform/dialogs/afxdialogs.h"

// An open message box. The front end calls Dismiss() when the person presses
// OK; the box's message loop then returns. The request lives until the box
// is closed (DialogFrontEnd::MessageBoxClosed).
class MessageBoxRequest {
public:
    MessageBoxRequest(wstring16 caption, wstring16 text);
    MessageBoxRequest(const MessageBoxRequest&) = delete;
    MessageBoxRequest& operator=(const MessageBoxRequest&) = delete;

    const wstring16 caption;
    const wstring16 text;
    bool IsDismissed() const { return m_dismissed; }
    // Any thread: wakes the box's loop with a WM_NULL posted to its thread.
    void Dismiss();

private:
    std::atomic<bool> m_dismissed{false};
    const DWORD m_thread;
};

// The sink of everything the dialog model shows.
class DialogFrontEnd {
public:
    virtual ~DialogFrontEnd() = default;
    // A dialog finished WM_INITDIALOG and its modal loop is about to run.
    virtual void DialogShown(CDialog& dialog) = 0;
    // The dialog handled WM_DESTROY; its window is about to go.
    virtual void DialogClosed(CDialog& dialog) = 0;
    // A control's text, enabled or visible state or position changed
    // (id 0: the dialog's own caption or state). Changes made during
    // WM_INITDIALOG arrive before DialogShown, which should read the whole
    // model anyway.
    virtual void ControlChanged(CDialog& dialog, int id) = 0;
    // A message box opens; it stays open until box.Dismiss().
    virtual void ShowMessageBox(MessageBoxRequest& box) = 0;
    // The box's loop returned (dismissed, or ended by WM_QUIT); forget it.
    virtual void MessageBoxClosed(MessageBoxRequest& box) { (void)box; }
    // A link button was clicked.
    virtual void OpenUrl(const wstring16& url) = 0;
};

// Installs the front end for the process (not owned). Without one, message
// boxes are dismissed at once and nothing is shown.
void SetDialogFrontEnd(DialogFrontEnd* front_end);
DialogFrontEnd* GetDialogFrontEnd();
