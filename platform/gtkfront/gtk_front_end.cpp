#include "platform/gtkfront/gtk_front_end.h"

#include "platform/gtkfront/dialog_style.h"
#include "platform/gtkfront/url_opener.h"

namespace {

gboolean SetFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkFrontEnd::~GtkFrontEnd() {
    if (!m_installed) {
        return;
    }
    if (GetDialogFrontEnd() == this) {
        SetDialogFrontEnd(nullptr);
    }
    SetThreadMessageWaitHook(nullptr);
    m_boxes.clear();
    m_dialogs.clear();
}

bool GtkFrontEnd::Init() {
    if (m_installed) {
        return true;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        return false;
    }
    gtkfront::InstallDialogStyle();
    SetThreadMessageWaitHook(this);
    SetDialogFrontEnd(this);
    m_installed = true;
    return true;
}

void GtkFrontEnd::DialogShown(CDialog& dialog) {
    m_dialogs.erase(&dialog);
    m_dialogs[&dialog] = std::make_unique<gtkfront::DialogWindow>(dialog, WindowBelow(dialog));
}

void GtkFrontEnd::DialogClosed(CDialog& dialog) { m_dialogs.erase(&dialog); }

void GtkFrontEnd::ControlChanged(CDialog& dialog, int id) {
    // Changes made before the dialog is shown (in WM_INITDIALOG) are picked
    // up when its window is built.
    if (gtkfront::DialogWindow* window = WindowOf(dialog)) {
        window->Update(id);
    }
}

void GtkFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    m_boxes[&box] = std::make_unique<gtkfront::MessageBoxWindow>(box, ActiveWindow());
}

void GtkFrontEnd::MessageBoxClosed(MessageBoxRequest& box) { m_boxes.erase(&box); }

void GtkFrontEnd::OpenUrl(const wstring16& url) { gtkfront::OpenUrlOnDesktop(to_utf8(url), ActiveWindow()); }

void GtkFrontEnd::Wait(int timeout_ms) {
    GMainContext* context = g_main_context_default();
    // A GTK handler may run a nested modal loop whose waits take our wake-up;
    // when one did, return so the caller looks at its queue again.
    const unsigned generation = ++m_wait_generation;
    // Serve pending GTK events even when posted messages never stop coming.
    g_main_context_iteration(context, FALSE);
    bool timed_out = timeout_ms == 0;
    const guint timer = timeout_ms > 0 ? g_timeout_add(static_cast<guint>(timeout_ms), SetFlag, &timed_out) : 0;
    while (!timed_out && !m_woken.load() && generation == m_wait_generation) {
        g_main_context_iteration(context, TRUE);
    }
    if (timer != 0 && !timed_out) {
        g_source_remove(timer);
    }
    // The caller looks at its queue after every return, so a wake-up that
    // races with this reset is not lost.
    m_woken = false;
}

void GtkFrontEnd::Wake() {
    m_woken = true;
    g_main_context_wakeup(g_main_context_default());
}

gtkfront::DialogWindow* GtkFrontEnd::WindowOf(const CDialog& dialog) const {
    const auto it = m_dialogs.find(&dialog);
    return it == m_dialogs.end() ? nullptr : it->second.get();
}

GtkWindow* GtkFrontEnd::ActiveWindow() const {
    const CDialog* active = CDialog::ActiveDialog();
    const gtkfront::DialogWindow* window = active != nullptr ? WindowOf(*active) : nullptr;
    return window != nullptr ? window->Window() : nullptr;
}

GtkWindow* GtkFrontEnd::WindowBelow(const CDialog& dialog) const {
    // Modal dialogs nest: the one opened before this one is its owner.
    const CDialog* below = nullptr;
    for (const CDialog* open : CDialog::OpenDialogs()) {
        if (open == &dialog) {
            break;
        }
        below = open;
    }
    const gtkfront::DialogWindow* window = below != nullptr ? WindowOf(*below) : nullptr;
    return window != nullptr ? window->Window() : nullptr;
}
