/*
 * Runs the main dialog modally and feeds it a script of steps, each posted as a separate message
 * after the previous one, then closes the dialog with IDOK. It also has helpers that add devices,
 * read control states and track how deeply message boxes nest.
 */
#include "checkup/tests/main_dialog_fixture.h"

void BoxDepthFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    // Pre-increments before comparing, so the first box gives depth 1; a box opened from inside
    // another raises m_maxDepth to 2.
    m_maxDepth = std::max(m_maxDepth, ++m_depth);
    RecordingFrontEnd::ShowMessageBox(box);
}

void BoxDepthFrontEnd::MessageBoxClosed(MessageBoxRequest& box) {
    --m_depth;
    RecordingFrontEnd::MessageBoxClosed(box);
}

void MainDialogTest::AddDevices(const std::vector<TestDevice>& devices) {
    // Each device goes in through AddSilently, so the library raises no event before the dialog
    // starts.
    for (const TestDevice& device : devices) AddSilently(*fake, device);
}

void MainDialogTest::RunMainDialog(std::vector<ScriptStep> steps) {
    m_steps = std::move(steps);
    front.RunModal(*dialog, [this](CDialog&) { RunStep(0); });
}

void MainDialogTest::RunStep(size_t index) {
    if (index == m_steps.size()) {
        // After the last step the dialog is closed as if OK were clicked; with no steps, this
        // happens as soon as it opens.
        dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
    }
    auto postNext = [this, index] { front.Post([this, index] { RunStep(index + 1); }); };
    // An opening step blocks in a nested modal loop, so the next step is posted first and then
    // runs inside that loop; the step that closes the nested dialog must come right after.
    if (m_steps[index].bOpensDialog) {
        postNext();
        m_steps[index].action();
    } else {
        m_steps[index].action();
        postNext();
    }
}

bool MainDialogTest::Enabled(int id) {
    CWnd* control = dialog->GetDlgItem(id);
    // A missing control counts as disabled.
    return control != nullptr && control->IsWindowEnabled();
}

int MainDialogTest::ActiveDialogId() const {
    CDialog* active = CDialog::ActiveDialog();
    // Answers 0 when no dialog is active.
    return active != nullptr ? active->Template().id : 0;
}

void MainDialogTest::CloseActiveDialog() {
    if (CDialog* active = CDialog::ActiveDialog()) active->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
