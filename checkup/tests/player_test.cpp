// The player: a file played to its end on the chosen endpoint, files and
// endpoints it cannot use, the events it gives back, and its share of the
// media pipeline.
#include "checkup/player.h"

#include <gmock/gmock.h>

#include <cmath>

#include "checkup/audio_endpoint_lookup.h"
#include "checkup/beep_sound.h"
#include "checkup/tests/speakerphone_world.h"
#include "platform/audio/audioclient.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "testing/message_pump.h"

namespace {

constexpr ULONG kPid = 0x0B22;

class PlayerTest : public SpeakerphoneWorldTest {
protected:
    void SetUp() override {
        SpeakerphoneWorldTest::SetUp();
        // The test's own start keeps the pipeline running between players,
        // so that it shows whether each player gives back exactly its own.
        ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
        const BYTE* bytes = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(FindProgramResource(u"WAVE", 132, &bytes, &size));
        WriteText(folder.File("beep.wav"), std::string(reinterpret_cast<const char*>(bytes), size));
        ASSERT_TRUE(FindRenderEndpointId(kPid, speaker_id));
    }
    void TearDown() override {
        EXPECT_EQ(MFShutdown(), S_OK);           // the test's start is still there...
        EXPECT_EQ(MFShutdown(), MF_E_SHUTDOWN);  // ...and no player's is left over
        SpeakerphoneWorldTest::TearDown();
    }

    CPlayer* Make() {
        CPlayer* player = nullptr;
        EXPECT_EQ(CPlayer::CreateInstance(messages.hwnd(), messages.hwnd(), &player), S_OK);
        return player;
    }

    // Hands the player its events until it says the end came; false when it
    // failed or no end came in time. *failure: the first failed result.
    bool PlayToTheEnd(CPlayer& player, HRESULT* failure = nullptr, int timeout_ms = 20000) {
        MSG msg{};
        while (messages.WaitFor(WM_APP_PLAYER_EVENT, &msg, timeout_ms)) {
            BOOL ended = FALSE;
            const HRESULT hr = player.HandleEvent(msg.wParam, &ended);
            if (FAILED(hr)) {
                if (failure) *failure = hr;
                return false;
            }
            if (ended) return true;
        }
        return false;
    }

    // (A callback the pipeline's worker is about to run may hold the player
    // a moment longer; the pipeline's balance is checked in TearDown.)
    void Finish(CPlayer* player) {
        player->Shutdown();
        player->Release();
        // Events still queued for the window give back their references.
        for (const MSG& msg : messages.Collect(50)) reinterpret_cast<IUnknown*>(msg.wParam)->Release();
    }

    PostedMessages messages;
    std::u16string speaker_id;
};

TEST_F(PlayerTest, PlaysTheBeepToItsEndOnTheChosenLoudspeaker) {
    auto heard = std::make_shared<sim::RecordingSink>();
    sim::machine().audio().AddRenderSink(sim::machine().State("speakerphone"), heard);
    auto elsewhere = std::make_shared<sim::RecordingSink>();
    sim::machine().audio().AddRenderSink(sim::machine().State("onboard-audio"), elsewhere);
    CPlayer* player = Make();
    ASSERT_EQ(player->OpenURL(PathOf("beep.wav").c_str(), speaker_id.c_str()), S_OK);
    EXPECT_EQ(player->GetState(), OpenPending);
    ASSERT_TRUE(PlayToTheEnd(*player));
    EXPECT_EQ(player->GetState(), Stopped);
    // The square wave reached the speakerphone, sample for sample. The end
    // comes when the device has taken the last frames; it may still be
    // playing them, so the count is awaited.
    const float level = 3202.0f / 32768.0f;
    auto square = [&] {
        const std::vector<float> played = heard->FirstChannel();
        return size_t(std::count_if(played.begin(), played.end(),
                                    [&](float v) { return std::fabs(std::fabs(v) - level) < 1e-6f; }));
    };
    devhub_test::PumpMessagesUntil([&] { return square() >= kBeepSamples - kBeepLeadInSamples; }, 5000);
    EXPECT_EQ(square(), kBeepSamples - kBeepLeadInSamples);
    EXPECT_TRUE(std::all_of(elsewhere->FirstChannel().begin(), elsewhere->FirstChannel().end(), [](float v) { return v == 0.0f; }));
    Finish(player);
}

TEST_F(PlayerTest, AFileItCannotPlayFailsToOpen) {
    WriteText(folder.File("text.wav"), "this is no sound");
    WriteText(folder.File("cut.wav"), ReadText(folder.File("beep.wav")).substr(0, 60));
    struct Case {
        const char* name;
        std::u16string url;
        HRESULT result;
    };
    const Case cases[] = {
        {"Missing", PathOf("none.wav"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"NotAWaveFile", PathOf("text.wav"), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {"CutShort", PathOf("cut.wav"), MF_E_INVALID_FILE_FORMAT},
        {"AnotherScheme", u"http://example.com/beep.wav", MF_E_UNSUPPORTED_SCHEME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayer* player = Make();
        EXPECT_EQ(player->OpenURL(c.url.c_str(), speaker_id.c_str()), c.result);
        EXPECT_EQ(player->GetState(), Closed);
        Finish(player);
    }
    CPlayer* player = Make();  // as a URL, the file plays
    EXPECT_EQ(player->OpenURL((u"file://" + PathOf("beep.wav")).c_str(), speaker_id.c_str()), S_OK);
    EXPECT_TRUE(PlayToTheEnd(*player));
    Finish(player);
}

TEST_F(PlayerTest, AnEndpointThatIsGoneFailsAndNeverEnds) {
    Sim("vanish speakerphone");
    CPlayer* player = Make();
    ASSERT_EQ(player->OpenURL(PathOf("beep.wav").c_str(), speaker_id.c_str()), S_OK);
    HRESULT failure = S_OK;
    EXPECT_FALSE(PlayToTheEnd(*player, &failure, 3000));
    EXPECT_EQ(failure, AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_NE(player->GetState(), Started);
    Finish(player);
}

TEST_F(PlayerTest, HandleEventGivesBackTheMessagesReferenceInEveryCase) {
    struct Case {
        const char* name;
        MediaEventType type;
        HRESULT status;
        bool shut_down_first;
        bool ended;
    };
    const Case cases[] = {
        {"End", MEEndOfPresentation, S_OK, false, true},
        {"FailedStatus", MEEndOfPresentation, E_FAIL, false, false},
        {"OtherEvent", MESessionStopped, S_OK, false, false},
        {"ClosedEvent", MESessionClosed, S_OK, false, false},
        {"AfterShutdown", MESessionTopologyStatus, S_OK, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayer* player = Make();
        if (c.shut_down_first) player->Shutdown();
        IMFMediaEvent* event = nullptr;
        ASSERT_EQ(MFCreateMediaEvent(c.type, GUID_NULL, c.status, nullptr, &event), S_OK);
        event->SetUINT32(MF_EVENT_TOPOLOGY_STATUS, MF_TOPOSTATUS_READY);
        event->AddRef();  // the test's own, to count with
        BOOL ended = FALSE;
        const HRESULT hr = player->HandleEvent(reinterpret_cast<UINT_PTR>(event), &ended);
        EXPECT_EQ(ended, c.ended ? TRUE : FALSE);
        if (FAILED(c.status)) {
            EXPECT_EQ(hr, c.status);
        }
        EXPECT_EQ(event->Release(), 0u);  // only the test's was left
        Finish(player);
    }
    CPlayer* player = Make();
    EXPECT_EQ(player->HandleEvent(0, nullptr), E_POINTER);
    Finish(player);
}

TEST_F(PlayerTest, ShutdownTwiceAndCreationArguments) {
    EXPECT_EQ(CPlayer::CreateInstance(messages.hwnd(), messages.hwnd(), nullptr), E_POINTER);
    CPlayer* player = Make();
    ASSERT_EQ(player->OpenURL(PathOf("beep.wav").c_str(), speaker_id.c_str()), S_OK);
    EXPECT_EQ(player->Shutdown(), S_OK);
    EXPECT_EQ(player->GetState(), Closed);
    EXPECT_EQ(player->Shutdown(), S_OK);  // nothing left to do, nothing shut down twice
    Finish(player);
}

}  // namespace
