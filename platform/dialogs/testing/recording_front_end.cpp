// RecordingFrontEnd: a trace of what the dialogs show, and scripted actions.
#include "platform/dialogs/testing/recording_front_end.h"

#include <algorithm>

namespace {

// Takes the oldest action, so actions for one event are served in the order they were added. When
// the list is empty it returns false and leaves *first untouched.
template <typename Action>
bool TakeFirst(std::vector<Action>& actions, Action* first) {
    if (actions.empty()) {
        return false;
    }
    *first = std::move(actions.front());
    actions.erase(actions.begin());
    return true;
}

// A posted action may be served after its dialog has ended, so it checks the dialogs open now.
bool IsOpen(CDialog* dialog) {
    const std::vector<CDialog*> open = CDialog::OpenDialogs();
    return std::find(open.begin(), open.end(), dialog) != open.end();
}

}  // namespace

RecordingFrontEnd::RecordingFrontEnd() { SetDialogFrontEnd(this); }

// Uninstalls only if still installed, so a front end installed later is not cleared.
RecordingFrontEnd::~RecordingFrontEnd() {
    if (GetDialogFrontEnd() == this) {
        SetDialogFrontEnd(nullptr);
    }
}

void RecordingFrontEnd::Record(std::string entry) {
    std::lock_guard lock(m_mutex);
    m_trace.push_back(std::move(entry));
}

// Returns a copy taken under the lock, so callers can read it without holding the mutex.
std::vector<std::string> RecordingFrontEnd::Trace() const {
    std::lock_guard lock(m_mutex);
    return m_trace;
}

std::vector<std::string> RecordingFrontEnd::MessageBoxTexts() const {
    std::vector<std::string> texts;
    for (const std::string& entry : Trace()) {
        // Prefix test: "box Disk full" yields "Disk full".
        if (entry.rfind("box ", 0) == 0) {
            texts.push_back(entry.substr(4));
        }
    }
    return texts;
}

std::vector<std::string> RecordingFrontEnd::OpenedUrls() const {
    std::vector<std::string> urls;
    for (const std::string& entry : Trace()) {
        if (entry.rfind("url ", 0) == 0) {
            urls.push_back(entry.substr(4));
        }
    }
    return urls;
}

void RecordingFrontEnd::ClearTrace() {
    std::lock_guard lock(m_mutex);
    m_trace.clear();
}

CDialog* RecordingFrontEnd::ActiveDialog() const {
    std::lock_guard lock(m_mutex);
    return m_shown.empty() ? nullptr : m_shown.back();
}

void RecordingFrontEnd::WhenShown(int dialog_id, std::function<void(CDialog&)> action) {
    std::lock_guard lock(m_mutex);
    m_when_shown[dialog_id].push_back(std::move(action));
}

void RecordingFrontEnd::WhenMessageBox(std::function<void(MessageBoxRequest&)> action) {
    std::lock_guard lock(m_mutex);
    m_when_box.push_back(std::move(action));
}

MessageBoxRequest* RecordingFrontEnd::OpenMessageBox() const {
    std::lock_guard lock(m_mutex);
    return m_open_boxes.empty() ? nullptr : m_open_boxes.back();
}

// Returns whether a box was open to dismiss.
bool RecordingFrontEnd::DismissMessageBox() {
    MessageBoxRequest* box = OpenMessageBox();
    if (box != nullptr) {
        box->Dismiss();
    }
    return box != nullptr;
}

INT_PTR RecordingFrontEnd::RunModal(CDialog& dialog, std::function<void(CDialog&)> script) {
    // The script is queued before DoModal so that DialogShown finds it. If an action is already
    // waiting for the same template, that one runs at this showing instead.
    WhenShown(dialog.Template().id, std::move(script));
    return dialog.DoModal();
}

void RecordingFrontEnd::DialogShown(CDialog& dialog) {
    // Recorded before taking the lock: Record locks the same non-recursive mutex.
    Record("shown " + std::to_string(dialog.Template().id));
    std::function<void(CDialog&)> action;
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(&dialog);
        // operator[] creates an empty list for a template with no actions, so TakeFirst just
        // returns false.
        if (!TakeFirst(m_when_shown[dialog.Template().id], &action)) {
            return;
        }
    }
    CDialog* shown = &dialog;
    // A dialog that ended before its turn came gets no action.
    m_actions.Post([shown, action = std::move(action)] {
        if (IsOpen(shown)) {
            action(*shown);
        }
    });
}

void RecordingFrontEnd::DialogClosed(CDialog& dialog) {
    Record("closed " + std::to_string(dialog.Template().id));
    std::lock_guard lock(m_mutex);
    // Removes every entry for this dialog, wherever it lies in the stack.
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), &dialog), m_shown.end());
}

void RecordingFrontEnd::ControlChanged(CDialog& dialog, int id) {
    if (m_record_changes) {
        Record("changed " + std::to_string(dialog.Template().id) + " " + std::to_string(id));
    }
}

void RecordingFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    Record("box " + to_utf8(box.text));
    std::function<void(MessageBoxRequest&)> action;
    {
        std::lock_guard lock(m_mutex);
        m_open_boxes.push_back(&box);
        TakeFirst(m_when_box, &action);
    }
    if (action) {
        // A box with an action stays open until the action has run. Without one it is dismissed at
        // once unless boxes are held.
        m_actions.Post([this, &box, action = std::move(action)] { RunBoxAction(box, action); });
    } else if (!m_hold_boxes) {
        box.Dismiss();
    }
}

// The box is still open here: it waits for this action unless something
// else dismissed it, in which case it may be gone.
void RecordingFrontEnd::RunBoxAction(MessageBoxRequest& box, const std::function<void(MessageBoxRequest&)>& action) {
    {
        std::lock_guard lock(m_mutex);
        // MessageBoxClosed removes the box from the list, so an action for a box that has already
        // closed is skipped.
        if (std::find(m_open_boxes.begin(), m_open_boxes.end(), &box) == m_open_boxes.end()) {
            return;
        }
    }
    action(box);
    if (!m_hold_boxes) {
        box.Dismiss();
    }
}

void RecordingFrontEnd::MessageBoxClosed(MessageBoxRequest& box) {
    std::lock_guard lock(m_mutex);
    m_open_boxes.erase(std::remove(m_open_boxes.begin(), m_open_boxes.end(), &box), m_open_boxes.end());
}

void RecordingFrontEnd::OpenUrl(const wstring16& url) { Record("url " + to_utf8(url)); }
