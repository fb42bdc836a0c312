// Shows the dialog model as GTK 3 windows and lets GTK share the
// user-interface thread with our message queue.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "platform/dialogs/front_end.h"
#include "platform/gtkfront/dialog_window.h"
#include "platform/gtkfront/message_box_window.h"
#include "platform/windows/message_wait_hook.h"

// Everything runs on the user-interface thread except Wake(). While it is
// installed, the thread's message waits run the GLib main context, so GTK
// events, posted messages and timers are all served by our modal loops.
class GtkFrontEnd : public DialogFrontEnd, public MessageWaitHook {
public:
    GtkFrontEnd() = default;
    // Uninstalls itself and closes whatever windows are still open.
    ~GtkFrontEnd() override;
    GtkFrontEnd(const GtkFrontEnd&) = delete;
    GtkFrontEnd& operator=(const GtkFrontEnd&) = delete;

    // Opens the display and installs this object as the process's dialog
    // front end and as the calling thread's message wait hook. Returns false
    // (installing nothing) when there is no display, so that the program can
    // run headless instead.
    bool Init();

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog& dialog) override;
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void MessageBoxClosed(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16& url) override;

    void Wait(int timeout_ms) override;
    void Wake() override;

    // The window showing dialog, or null; for tools and tests.
    gtkfront::DialogWindow* WindowOf(const CDialog& dialog) const;

private:
    GtkWindow* ActiveWindow() const;
    GtkWindow* WindowBelow(const CDialog& dialog) const;

    bool m_installed = false;
    std::atomic<bool> m_woken{false};
    unsigned m_wait_generation = 0;
    std::map<const CDialog*, std::unique_ptr<gtkfront::DialogWindow>> m_dialogs;
    std::map<const MessageBoxRequest*, std::unique_ptr<gtkfront::MessageBoxWindow>> m_boxes;
};
