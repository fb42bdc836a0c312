// The camera and speakerphone tests across the machine's sleep, on the real
// device-manager library and the simulated machine. A device unplugged while
// the machine sleeps is never reported as removed: the library renumbers its
// devices after the resume and reports a new list. That list ends the test
// whose device is gone, as a plain removal does, at every phase of the test;
// a device plugged back in before the resume keeps its test open.
#include <gmock/gmock.h>

#include <atomic>
#include <memory>

#include "checkup/checkup_resources.h"
#include "checkup/orv_diagnostic_app.h"
#include "checkup/orv_diagnostic_dlg.h"
#include "checkup/speakerphone_texts.h"
#include "checkup/tests/speakerphone_world.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "sim/machine/machine.h"

namespace {

// The main dialog, noting when it has handled the library's list reset.
class WatchedMainDialog : public COrvDiagnosticDlg {
public:
    explicit WatchedMainDialog(UiThreadActions& actions) : m_actions(actions) {}

    LONG OnDeviceListReset() override {
        const LONG result = COrvDiagnosticDlg::OnDeviceListReset();
        // Posted after the dialog's own message, so it runs once that was handled.
        m_actions.Post([this] { ++m_nResetsHandled; });
        return result;
    }
    int ResetsHandled() const { return m_nResetsHandled; }

private:
    UiThreadActions& m_actions;
    std::atomic<int> m_nResetsHandled{0};
};

enum class Phase { kReady, kWaiting, kRecording, kPlayingBack };

struct SleepCase {
    const char* name;
    int nButton;         // the main dialog's button that opens the test
    const char* device;  // the simulated device unplugged during sleep
    Phase phase;
    bool bReplugged;           // plugged back in before the resume
    const char16_t* pszStatus;  // the status line left when the test stays open; null: not looked at
};
void PrintTo(const SleepCase& value, std::ostream* out) { *out << value.name; }

class TestDialogSleepTest : public SpeakerphoneWorldTest, public ::testing::WithParamInterface<SleepCase> {
protected:
    void SetUp() override {
        SpeakerphoneWorldTest::SetUp();
        UseWorld("device mx7700-camera\ndevice mx7700-speakerphone\ndevice onboard-audio\n");
        // Fast up to the phase a case waits for (the playback cases slow
        // down once it shows, so that it is still going at the sleep).
        sim::machine().audio().SetSpeed(4);
    }

    // Runs then once cond holds, looking every 20 ms inside whatever loop
    // runs; past the deadline the failure is noted and then runs anyway.
    void When(std::function<bool()> cond, std::function<void()> then, int nLooksLeft = 2000) {
        if (cond() || nLooksLeft == 0) {
            EXPECT_GT(nLooksLeft, 0) << "the awaited state never came";
            then();
            return;
        }
        front.Actions().PostAfter(20, [this, cond, then, nLooksLeft] { When(cond, then, nLooksLeft - 1); });
    }

    static int ActiveDialogId() {
        CDialog* active = CDialog::ActiveDialog();
        return active != nullptr ? active->Template().id : 0;
    }

    static std::string SpeakerphoneStatus() {
        CDialog* active = CDialog::ActiveDialog();
        if (active == nullptr || active->Template().id != IDD_SPEAKERPHONE_TEST) return "";
        CWnd* status = active->GetDlgItem(IDC_SPEAKERPHONE_STATUS);
        return status != nullptr ? to_utf8(status->GetWindowText()) : "";
    }

    bool Enabled(int id) {
        CWnd* control = dialog->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }

    COrvDiagnosticApp app;
    RecordingFrontEnd front;
    std::unique_ptr<WatchedMainDialog> dialog = std::make_unique<WatchedMainDialog>(front.Actions());
};

TEST_P(TestDialogSleepTest, UnplugDuringSleepEndsTheTestAndTheButtonFollows) {
    const SleepCase& c = GetParam();
    const bool bCamera = c.nButton == IDC_TEST_CAMERA;
    const int nTestId = bCamera ? IDD_CAMERA_TEST : IDD_SPEAKERPHONE_TEST;
    bool bButtonBefore = false, bOpenAfter = false, bRunningAfter = true, bButtonAfter = !c.bReplugged;
    std::string status;

    auto seeTheEnd = [&] {
        bOpenAfter = ActiveDialogId() == nTestId;
        status = SpeakerphoneStatus();
        if (bOpenAfter) CDialog::ActiveDialog()->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        front.Post([&] {
            bRunningAfter = bCamera ? dialog->IsCameraTestRunning() : dialog->IsSpeakerphoneTestRunning();
            bButtonAfter = Enabled(c.nButton);
            dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    };
    auto sleepThrough = [&] {
        Sim("sleep");
        Sim(std::string("unplug ") + c.device);
        if (c.bReplugged) Sim(std::string("plug ") + c.device);
        Sim("resume");
        When(
            [&] {
                if (dialog->ResetsHandled() == 0) return false;
                if (!c.bReplugged) return ActiveDialogId() != nTestId;
                return c.pszStatus == nullptr || SpeakerphoneStatus() == to_utf8(c.pszStatus);
            },
            seeTheEnd);
    };
    front.WhenShown(nTestId, [&](CDialog& test) {
        if (c.phase != Phase::kReady) {
            EXPECT_TRUE(test.ClickControl(IDC_SPEAKERPHONE_START));
        }
        const char16_t* pszAwaited = c.phase == Phase::kRecording     ? kStatusRecording
                                     : c.phase == Phase::kPlayingBack ? kStatusPlayback
                                                                      : nullptr;
        When([&, pszAwaited] { return pszAwaited == nullptr || SpeakerphoneStatus() == to_utf8(pszAwaited); },
             [&, pszAwaited] {
                 // Real time from here: a busy machine may take seconds to
                 // reach the sleep, and the playback must outlast it.
                 if (pszAwaited == kStatusPlayback) sim::machine().audio().SetSpeed(1);
                 sleepThrough();
             });
    });
    front.RunModal(*dialog, [&](CDialog& main) {
        bButtonBefore = Enabled(c.nButton);
        EXPECT_TRUE(main.ClickControl(c.nButton));
    });

    EXPECT_TRUE(bButtonBefore);
    EXPECT_EQ(bOpenAfter, c.bReplugged);
    if (c.bReplugged && c.pszStatus) {
        EXPECT_EQ(status, to_utf8(c.pszStatus));
    }
    EXPECT_FALSE(bRunningAfter);
    EXPECT_EQ(bButtonAfter, c.bReplugged);
    EXPECT_THAT(front.MessageBoxTexts(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Phases, TestDialogSleepTest,
    ::testing::Values(
        SleepCase{"CameraUnplugged", IDC_TEST_CAMERA, "camera", Phase::kReady, false, nullptr},
        SleepCase{"CameraReplugged", IDC_TEST_CAMERA, "camera", Phase::kReady, true, nullptr},
        SleepCase{"SpeakerphoneUnpluggedBeforeStart", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kReady, false,
                  nullptr},
        SleepCase{"SpeakerphoneRepluggedBeforeStart", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kReady, true,
                  u""},
        SleepCase{"SpeakerphoneUnpluggedWhileWaiting", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kWaiting, false,
                  nullptr},
        // The beep and the recording start on the device that is back.
        SleepCase{"SpeakerphoneRepluggedWhileWaiting", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kWaiting, true,
                  nullptr},
        SleepCase{"SpeakerphoneUnpluggedWhileRecording", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kRecording,
                  false, nullptr},
        // The recording lost its device all the same.
        SleepCase{"SpeakerphoneRepluggedWhileRecording", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kRecording,
                  true, kStatusConnectionLost},
        SleepCase{"SpeakerphoneUnpluggedWhilePlayingBack", IDC_TEST_SPEAKERPHONE, "speakerphone", Phase::kPlayingBack,
                  false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
