// RecordingFrontEnd: the front end for tests of dialog code. It records what
// the dialogs show (dialogs shown and closed, message boxes, URLs opened)
// and runs the test's actions inside the modal loops, as a person would act:
//
//     RecordingFrontEnd front;                       // installs itself
//     front.WhenShown(129, [](CDialog& camera) { camera.ClickControl(IDOK); });
//     front.WhenShown(102, [](CDialog& main) { main.ClickControl(1003); });
//     main_dialog.DoModal();
//     EXPECT_THAT(front.Trace(), ElementsAre("shown 102", "shown 129", ...));
//
// Create, use and destroy it on the user-interface thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/front_end.h"
#include "platform/dialogs/testing/ui_thread_actions.h"

class RecordingFrontEnd : public DialogFrontEnd {
public:
    // Installs itself with SetDialogFrontEnd(); the destructor uninstalls.
    RecordingFrontEnd();
    ~RecordingFrontEnd() override;

    // Everything in order, one entry each: "shown <dialog id>",
    // "closed <dialog id>", "box <text>", "url <url>", and with
    // RecordControlChanges(true) "changed <dialog id> <control id>".
    std::vector<std::string> Trace() const;
    std::vector<std::string> MessageBoxTexts() const;
    std::vector<std::string> OpenedUrls() const;
    void ClearTrace();
    void RecordControlChanges(bool record) { m_record_changes = record; }

    // The top-most dialog shown and not yet closed, or null.
    CDialog* ActiveDialog() const;

    // Each action runs once, posted, inside the loop that runs after the
    // event: the next showing of that dialog template (in order, one action
    // per showing), the next message box (which stays open until the action
    // returns; with HoldMessageBoxes(true) until it is dismissed).
    void WhenShown(int dialog_id, std::function<void(CDialog&)> action);
    void WhenMessageBox(std::function<void(MessageBoxRequest&)> action);
    // Runs the action inside the loop that is running when it is served.
    void Post(std::function<void()> action) { m_actions.Post(std::move(action)); }
    UiThreadActions& Actions() { return m_actions; }

    // Boxes are answered at once unless held; held boxes stay open until the
    // test dismisses them.
    void HoldMessageBoxes(bool hold) { m_hold_boxes = hold; }
    MessageBoxRequest* OpenMessageBox() const;  // the top-most open box
    bool DismissMessageBox();                   // dismisses the top-most

    // Shows the dialog modally with script running inside its loop once it
    // is shown; returns what DoModal() returned.
    INT_PTR RunModal(CDialog& dialog, std::function<void(CDialog&)> script);

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog& dialog) override;
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void MessageBoxClosed(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16& url) override;

private:
    void Record(std::string entry);
    void RunBoxAction(MessageBoxRequest& box, const std::function<void(MessageBoxRequest&)>& action);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_trace;
    std::vector<CDialog*> m_shown;
    std::vector<MessageBoxRequest*> m_open_boxes;
    std::map<int, std::vector<std::function<void(CDialog&)>>> m_when_shown;
    std::vector<std::function<void(MessageBoxRequest&)>> m_when_box;
    UiThreadActions m_actions;
    bool m_hold_boxes = false;
    bool m_record_changes = false;
};
