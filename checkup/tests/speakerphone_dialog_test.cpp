// The speakerphone test dialog on the simulated speakerphone: the whole
// test, its timers and status texts, each way it fails, and each way it
// ends early. Its timers run ten times faster, the sound twelve times.
#include "checkup/speakerphone_test_dlg.h"

#include <gmock/gmock.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "checkup/beep_sound.h"
#include "checkup/checkup_resources.h"
#include "checkup/recording_check.h"
#include "checkup/speakerphone_texts.h"
#include "checkup/tests/speakerphone_world.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "testing/message_pump.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

constexpr ULONG kPid = 0x0B22;

// The dialog with its timers ten times faster; it notes what was asked.
class FastDialog : public CSpeakerPhoneTestDlg {
public:
    std::vector<std::pair<UINT_PTR, UINT>> timers;

protected:
    UINT_PTR StartDialogTimer(UINT_PTR nIDEvent, UINT nElapse) override {
        timers.emplace_back(nIDEvent, nElapse);
        return CSpeakerPhoneTestDlg::StartDialogTimer(nIDEvent, nElapse / 10);
    }
};

struct StatusSeen {
    std::string text;
    bool visible;
    bool operator==(const StatusSeen&) const = default;
};
void PrintTo(const StatusSeen& s, std::ostream* out) { *out << '"' << s.text << '"' << (s.visible ? "" : " hidden"); }

// Notes every change of the status line and runs the test's reaction to it
// inside the dialog's loop.
class StatusFront : public RecordingFrontEnd {
public:
    std::vector<StatusSeen> statuses;
    std::function<void(CDialog&, const std::string&)> on_status;

    void ControlChanged(CDialog& dialog, int id) override {
        RecordingFrontEnd::ControlChanged(dialog, id);
        if (dialog.Template().id != IDD_SPEAKERPHONE_TEST || id != IDC_SPEAKERPHONE_STATUS) return;
        CWnd* status = dialog.GetDlgItem(id);
        if (!status) return;
        const StatusSeen seen{to_utf8(status->GetWindowText()), status->IsWindowVisible() != FALSE};
        if (!statuses.empty() && statuses.back() == seen) return;
        statuses.push_back(seen);
        if (on_status) Post([this, &dialog, text = seen.text] { on_status(dialog, text); });
    }
};

class SpeakerphoneDialogTest : public SpeakerphoneWorldTest {
protected:
    void SetUp() override {
        SpeakerphoneWorldTest::SetUp();
        dialog.Prepare(kPid);
    }

    INT_PTR Run(std::function<void(CDialog&, const std::string&)> on_status = {}) {
        front.on_status = std::move(on_status);
        return front.RunModal(dialog, [](CDialog& d) { EXPECT_TRUE(d.ClickControl(IDC_SPEAKERPHONE_START)); });
    }

    // The recordings of the test's folder, empty ones and parts too: every
    // ".wav" but the beep, and every ".part".
    std::vector<std::string> Recordings() {
        std::vector<std::string> found;
        DIR* dir = opendir(folder.path().c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            const std::string name = entry->d_name;
            const bool bRecording = name.ends_with(".wav") && PathOf(name) != dialog.BeepPath();
            if (bRecording || name.ends_with(".part")) found.push_back(name);
        }
        if (dir) closedir(dir);
        return found;
    }

    StatusFront front;
    FastDialog dialog;
};

TEST_F(SpeakerphoneDialogTest, TemplateIsTheResourcesTable) {
    const DialogTemplate& t = CSpeakerPhoneTestDlg::Template130();
    EXPECT_EQ(t.id, 130);
    EXPECT_EQ(std::u16string(t.caption), u"Speakerphone Test");
    EXPECT_EQ(t.cx, 316);
    EXPECT_EQ(t.cy, 183);
    std::vector<std::tuple<int, ControlKind, std::u16string, int, int, int, int>> controls;
    for (const ControlTemplate& c : t.controls) controls.emplace_back(c.id, c.kind, c.text, c.x, c.y, c.cx, c.cy);
    EXPECT_THAT(controls,
                ElementsAre(std::make_tuple(1, ControlKind::DefPushButton, u"Exit", 259, 162, 50, 14),
                            std::make_tuple(1007, ControlKind::Static,
                                            u"Press the\"Start\" Button and start speaking to the microphone for 15 "
                                            u"seconds after you hear a beep. The message will be played back to you "
                                            u"after your are done recording.",
                                            39, 23, 206, 47),
                            std::make_tuple(1008, ControlKind::PushButton, u"Start", 118, 74, 50, 14),
                            std::make_tuple(1009, ControlKind::Static, u"", 49, 100, 153, 8),
                            // The progress line, below everything of the original layout.
                            std::make_tuple(1010, ControlKind::Static, u"", 49, 112, 210, 8)));
}

TEST_F(SpeakerphoneDialogTest, BeepsRecordsPlaysBackAndSaysTheTestIsComplete) {
    auto loudspeaker = std::make_shared<sim::RecordingSink>();
    sim::machine().audio().AddRenderSink(sim::machine().State("speakerphone"), loudspeaker);
    const BYTE* beep = nullptr;
    DWORD beep_size = 0;
    ASSERT_TRUE(FindProgramResource(u"WAVE", 132, &beep, &beep_size));
    EXPECT_EQ(FileBytes(dialog.BeepPath()), std::vector<BYTE>(beep, beep + beep_size));

    bool start_disabled = false;
    EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                  if (text == to_utf8(kStatusRecording))
                      start_disabled = !d.GetDlgItem(IDC_SPEAKERPHONE_START)->IsWindowEnabled();
              }),
              1);
    EXPECT_TRUE(start_disabled);
    EXPECT_THAT(dialog.timers, ElementsAre(Pair(1000u, 3000u), Pair(1001u, 500u)));
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre("The Speakerphone Test is complete."));
    // The status line: shown, then hidden and shown in turn (the first tick
    // hides it), then the playback, left shown.
    const auto playback = std::find_if(front.statuses.begin(), front.statuses.end(),
                                       [](const StatusSeen& s) { return s.text == "Playback is in progress."; });
    const size_t blinks = size_t(playback - front.statuses.begin());
    ASSERT_GE(blinks, 3u);
    for (size_t i = 0; i < blinks; ++i)
        EXPECT_EQ(front.statuses[i], (StatusSeen{"Recording is in progress", i % 2 == 0})) << i;
    EXPECT_EQ(front.statuses.back(), (StatusSeen{"Playback is in progress.", true}));
    const RecordingCheck check = CheckRecordingFile(dialog.RecordPath());
    EXPECT_TRUE(check.Passed()) << check.strProblem;
    EXPECT_LT(check.fBeepAtSeconds, 0.5);
    // The loudspeaker played the beep and then the whole recording (the
    // device may still be playing its last frames when the end is told).
    const size_t whole = size_t(15.125 * 48000);
    devhub_test::PumpMessagesUntil([&] { return loudspeaker->FirstChannel().size() >= whole; }, 5000);
    EXPECT_GE(loudspeaker->FirstChannel().size(), whole);
}

struct EarlyEnd {
    const char* name;
    const char16_t* phase;  // the status text at which the speakerphone goes; null: while waiting
    bool recording_kept;
};
void PrintTo(const EarlyEnd& c, std::ostream* out) { *out << c.name; }

class RemovalTest : public SpeakerphoneDialogTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(RemovalTest, TheSpeakerphonesRemovalEndsTheTestAtOnce) {
    const EarlyEnd& c = GetParam();
    front.WhenShown(IDD_SPEAKERPHONE_TEST, [&](CDialog& d) {
        EXPECT_TRUE(d.ClickControl(IDC_SPEAKERPHONE_START));
        if (!c.phase) front.Post([&] { dialog.CloseForRemoval(); });
    });
    front.on_status = [&](CDialog&, const std::string& text) {
        if (c.phase && text == to_utf8(c.phase)) dialog.CloseForRemoval();
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(front.MessageBoxTexts().empty());
    // Nothing of the ended test arrives later.
    const size_t seen = front.statuses.size();
    PostedMessages().Collect(300);
    EXPECT_EQ(front.statuses.size(), seen);
    EXPECT_EQ(Recordings().size(), c.recording_kept ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Phases, RemovalTest,
                         ::testing::Values(EarlyEnd{"Waiting", nullptr, false},
                                           EarlyEnd{"Recording", kStatusRecording, false},
                                           EarlyEnd{"PlayingBack", kStatusPlayback, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* world;    // null: the usual one
    const char* before;   // a simulated-machine command before "Start"
    const char* during;   // one when recording has begun
    bool no_temp_folder;
    const char16_t* status;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureTest : public SpeakerphoneDialogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, TheFailureStaysOnTheStatusLineUntilExit) {
    const FailureCase& c = GetParam();
    if (c.world) UseWorld(c.world);
    if (c.before) Sim(c.before);
    if (c.no_temp_folder) tempDir.Set(folder.File("gone"));
    bool start_disabled = false;
    bool during_done = false;  // the status blinks: the text comes back on every second tick
    EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                  if (c.during && !during_done && text == to_utf8(kStatusRecording)) {
                      during_done = true;
                      Sim(c.during);
                  }
                  if (text != to_utf8(c.status)) return;
                  start_disabled = !d.GetDlgItem(IDC_SPEAKERPHONE_START)->IsWindowEnabled();
                  EXPECT_TRUE(d.ClickControl(IDOK));
              }),
              1);
    EXPECT_TRUE(start_disabled);
    ASSERT_FALSE(front.statuses.empty());
    EXPECT_EQ(front.statuses.back(), (StatusSeen{to_utf8(c.status), true}));
    EXPECT_TRUE(front.MessageBoxTexts().empty());
    EXPECT_TRUE(Recordings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(FailureCase{"MicrophoneDeliversNothing", nullptr, "mic speakerphone stalled", nullptr, false,
                                  kStatusRecordFailed},
                      FailureCase{"StreamWillNotStart", nullptr, "audio-start speakerphone fails", nullptr, false,
                                  kStatusRecordFailed},
                      FailureCase{"SpeakerphoneVanishes", nullptr, nullptr, "vanish speakerphone", false,
                                  kStatusConnectionLost},
                      FailureCase{"NoMicrophoneOfTheProduct", "device onboard-audio\n", nullptr, nullptr, false,
                                  kStatusRecordFailed},
                      FailureCase{"NoTemporaryFolder", nullptr, nullptr, nullptr, true, kStatusRecordFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary folder the recording cannot go to, or a disk that takes no
// more (the file-size limit plays it), is not the device's fault: the
// status line keeps "Record failed." and the line below says where and why.
TEST_F(SpeakerphoneDialogTest, ARecordingThatCannotBeWrittenSaysWhereAndWhy) {
    WriteText(folder.File("plain"), "");
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string tmpdir;  // empty: the test's folder, with a file-size limit
        std::string problem;
    };
    // Where and why, after "the recording could not be written to ".
    const Case cases[] = {
        {"MissingFolder", folder.File("gone"), folder.File("gone") + "/: the folder does not exist"},
        {"AFile", folder.File("plain"), folder.File("plain") + "/: it is not a folder"},
        {"APipe", folder.File("pipe"), folder.File("pipe") + "/: it is not a folder"},
        {"DiskTakesNoMore", "", ".wav: the file is larger than allowed"},
    };
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tempDir.Set(c.tmpdir.empty() ? folder.path() : c.tmpdir);
        struct rlimit limited = before;
        limited.rlim_cur = 1024 * 1024;
        if (c.tmpdir.empty()) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        front.statuses.clear();
        std::string shown;
        EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                      if (text != to_utf8(kStatusRecordFailed)) return;
                      shown = to_utf8(d.GetDlgItem(IDC_SPEAKERPHONE_PROGRESS)->GetWindowText());
                      EXPECT_TRUE(d.ClickControl(IDOK));
                  }),
                  1);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_THAT(dialog.WriteProblem(), ::testing::StartsWith("the recording could not be written to " +
                                                                  folder.path() + "/"));
        EXPECT_THAT(dialog.WriteProblem(), ::testing::EndsWith(c.problem));
        EXPECT_THAT(shown, ::testing::EndsWith(c.problem + "."));
        EXPECT_THAT(shown, ::testing::StartsWith("The recording could not be written to "));
        EXPECT_EQ(front.statuses.back(), (StatusSeen{to_utf8(kStatusRecordFailed), true}));
        EXPECT_TRUE(Recordings().empty());
    }
    EXPECT_EQ(ReadText(folder.File("plain")), "");
}

struct PlaybackFailureCase {
    const char* name;
    const char* world;   // null: the usual one
    const char* during;  // a simulated-machine command when the playback has begun
    const char* problem;  // what the recording check finds, empty when it passes
};
void PrintTo(const PlaybackFailureCase& c, std::ostream* out) { *out << c.name; }

class PlaybackFailureTest : public SpeakerphoneDialogTest, public ::testing::WithParamInterface<PlaybackFailureCase> {};

// The playback cannot reach its end: the dialog says that it failed instead
// of claiming progress for ever, and the user leaves with "Exit".
TEST_P(PlaybackFailureTest, SaysThePlaybackFailedAndWaitsForExit) {
    const PlaybackFailureCase& c = GetParam();
    if (c.world) UseWorld(c.world);
    bool acted = false;
    EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                  if (!acted && text == to_utf8(kStatusPlayback)) {
                      acted = true;
                      if (c.during) Sim(c.during);
                      // A playback that never reaches its end is left as a person would, long
                      // after the recording's fifteen seconds would have been heard.
                      front.Actions().PostAfter(30000, [&d] { d.ClickControl(IDOK); });
                  }
                  if (text == to_utf8(kStatusPlaybackFailed)) {
                      EXPECT_TRUE(d.ClickControl(IDOK));
                  }
              }),
              1);
    ASSERT_FALSE(front.statuses.empty());
    EXPECT_EQ(front.statuses.back(), (StatusSeen{to_utf8(kStatusPlaybackFailed), true}));
    EXPECT_TRUE(front.MessageBoxTexts().empty());
    EXPECT_EQ(CheckRecordingFile(dialog.RecordPath()).strProblem, c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackFailureTest,
    ::testing::Values(PlaybackFailureCase{"NoLoudspeakerOfTheProduct",
                                          "device mx7700-speakerphone speaker=no\ndevice onboard-audio\n", nullptr,
                                          "the beep was not heard in the recording"},
                      PlaybackFailureCase{"SpeakerphoneVanishesDuringThePlayback", nullptr, "vanish speakerphone", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording that reports itself finished but not filled to the mark
// leaves the status line as it was (no empty text) and is played back.
TEST_F(SpeakerphoneDialogTest, FinishedRecordingWithoutTheFillFlagKeepsTheStatusText) {
    bool posted = false;
    EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                  if (posted || text != to_utf8(kStatusRecording)) return;
                  posted = true;
                  // A whole file where the recording goes: the beep will do.
                  const std::vector<BYTE> beep = FileBytes(dialog.BeepPath());
                  std::ofstream(to_utf8(dialog.RecordPath()), std::ios::binary | std::ios::trunc)
                      .write(reinterpret_cast<const char*>(beep.data()), std::streamsize(beep.size()));
                  d.PostMessage(WM_CAPTURE_COMPLETE, kCaptureDone, 0);
              }),
              1);
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre("The Speakerphone Test is complete."));
    ASSERT_FALSE(front.statuses.empty());
    EXPECT_EQ(front.statuses.back(), (StatusSeen{to_utf8(kStatusRecording), true}));
}

TEST_F(SpeakerphoneDialogTest, TheCloseBoxEndsTheTestLikeExitAndTheNextShowingStartsAfresh) {
    EXPECT_EQ(Run([&](CDialog& d, const std::string& text) {
                  // Closed in the blink's hidden phase, when it is the hardest.
                  if (text == to_utf8(kStatusRecording) && front.statuses.size() == 2) d.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
              }),
              IDCANCEL);
    EXPECT_TRUE(Recordings().empty());
    front.statuses.clear();
    front.on_status = nullptr;
    bool fresh = false;
    const INT_PTR again = front.RunModal(dialog, [&](CDialog& d) {
        front.Actions().PostAfter(300, [&] {
            CWnd* status = d.GetDlgItem(IDC_SPEAKERPHONE_STATUS);
            fresh = d.GetDlgItem(IDC_SPEAKERPHONE_START)->IsWindowEnabled() && status->GetWindowText().empty() &&
                    status->IsWindowVisible();
            d.ClickControl(IDOK);
        });
    });
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(front.statuses.empty());  // no late message of the first showing changed anything
}

}  // namespace
