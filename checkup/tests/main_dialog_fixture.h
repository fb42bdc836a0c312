// A world for tests of the main dialog: the scripted library on the loader's
// path, a recording front end that also notes how deep message boxes stack,
// and a script of steps run inside the dialog's loops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "checkup/orv_diagnostic_app.h"
#include "checkup/orv_diagnostic_dlg.h"
#include "checkup/tests/fake_devhub_loader.h"
#include "checkup/tests/test_devices.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"

// Records like its base and counts the message boxes open at once.
class BoxDepthFrontEnd : public RecordingFrontEnd {
public:
    int MaxBoxDepth() const { return m_maxDepth; }
    void ShowMessageBox(MessageBoxRequest& box) override;
    void MessageBoxClosed(MessageBoxRequest& box) override;

private:
    int m_depth = 0;
    int m_maxDepth = 0;
};

// One step of a script. A step that opens a modal dialog (or box) runs the
// rest of the script inside that dialog's loop; any other step runs the next
// one after everything it posted (device messages included) was handled.
struct ScriptStep {
    std::function<void()> action;
    bool bOpensDialog = false;
};
inline ScriptStep Do(std::function<void()> action) { return {std::move(action), false}; }
inline ScriptStep Open(std::function<void()> action) { return {std::move(action), true}; }

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override { fake = &LoadFakeDevhub(); }
    void TearDown() override { fake->Reset(); }

    void AddDevices(const std::vector<TestDevice>& devices);
    // Shows the main dialog, runs the steps and then leaves with "E&xit".
    void RunMainDialog(std::vector<ScriptStep> steps = {});
    bool Enabled(int id);
    // The top-most open dialog's template ID, 0 when none is open.
    int ActiveDialogId() const;
    void CloseActiveDialog();

    COrvDiagnosticApp app;
    Watchdog watchdog{std::chrono::seconds(30), "main dialog test"};
    BoxDepthFrontEnd front;
    FakeDevhub* fake = nullptr;
    std::unique_ptr<COrvDiagnosticDlg> dialog = std::make_unique<COrvDiagnosticDlg>();

private:
    void RunStep(size_t index);
    std::vector<ScriptStep> m_steps;
};
