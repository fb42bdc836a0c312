// The endpoint volume: the device's level and mute, what the hardware does
// itself, and notices to registered callbacks with the writer's context.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/audio/endpointvolume.h"
#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_object.h"
#include "platform/com/com_runtime.h"
#include "platform/com/propvariant.h"

namespace {

// The context passed with the test's own writes, so their notices can be told apart from changes
// made at the simulated machine.
constexpr GUID kOurContext = {0x8C08230B, 0x5B46, 0x4767, {0x98, 0xF7, 0x0C, 0xE4, 0x2B, 0xC2, 0x68, 0x06}};

// Records every notice it receives. OnNotify may run on another thread than the test's, so the
// list is guarded by a mutex and Notices returns a copy taken under the lock.
class VolumeLog final : public ComObject<IAudioEndpointVolumeCallback> {
public:
    HRESULT OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA pNotify) override {
        std::lock_guard lock(m_mutex);
        // Copies the structure, so the log keeps no pointer into the caller's data.
        m_notices.push_back(*pNotify);
        return S_OK;
    }
    std::vector<AUDIO_VOLUME_NOTIFICATION_DATA> Notices() {
        std::lock_guard lock(m_mutex);
        return m_notices;
    }

private:
    std::mutex m_mutex;
    std::vector<AUDIO_VOLUME_NOTIFICATION_DATA> m_notices;
};

class EndpointVolumeTest : public ::testing::Test {
protected:
    // Each test joins the multithreaded apartment and loads a simulated world of two devices
    // before it looks up any endpoint.
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        audiotest::UseWorld("device mx7700-speakerphone\ndevice onboard-audio\n");
    }
    void TearDown() override { CoUninitialize(); }
    // A missing endpoint fails the test through EXPECT and returns a null pointer instead of
    // aborting the helper.
    ComPtr<IAudioEndpointVolume> Volume(EDataFlow flow, const std::u16string& name) {
        ComPtr<IAudioEndpointVolume> volume;
        ComPtr<IMMDevice> endpoint = audiotest::FindEndpoint(flow, name);
        EXPECT_TRUE(endpoint);
        if (endpoint) {
            EXPECT_EQ(endpoint->Activate(IAudioEndpointVolume::kIID, CLSCTX_ALL, nullptr, volume.PutVoid()), S_OK);
        }
        return volume;
    }
};

TEST_F(EndpointVolumeTest, ReadsAndWritesTheDevicesLevelAndMute) {
    // The capture and render endpoints of one device keep separate levels: the microphone writes
    // below leave the loudspeaker at 1.0.
    ComPtr<IAudioEndpointVolume> microphone = Volume(eCapture, u"Speakerphone");
    ComPtr<IAudioEndpointVolume> speaker = Volume(eRender, u"Speakerphone");
    float level = 0;
    ASSERT_EQ(microphone->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 1.0f);
    EXPECT_EQ(microphone->SetMasterVolumeLevelScalar(0.3f, nullptr), S_OK);
    // A scalar above 1.0 is refused and leaves the 0.3 just written in place.
    EXPECT_EQ(microphone->SetMasterVolumeLevelScalar(1.5f, nullptr), E_INVALIDARG);
    ASSERT_EQ(microphone->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_NEAR(level, 0.3f, 1e-6);
    ASSERT_EQ(speaker->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_EQ(level, 1.0f);  // the loudspeaker's own
    BOOL muted = TRUE;
    ASSERT_EQ(microphone->GetMute(&muted), S_OK);
    EXPECT_FALSE(muted);
    EXPECT_EQ(microphone->SetMute(TRUE, nullptr), S_OK);
    ASSERT_EQ(microphone->GetMute(&muted), S_OK);
    EXPECT_TRUE(muted);
    UINT channels = 0;
    EXPECT_EQ(microphone->GetChannelCount(&channels), S_OK);
    EXPECT_EQ(channels, 1u);
}

TEST_F(EndpointVolumeTest, TellsWhatTheHardwareDoesItself) {
    struct Case {
        EDataFlow flow;
        const char16_t* name;
        DWORD mask;
    };
    const Case cases[] = {
        {eCapture, u"Speakerphone", ENDPOINT_HARDWARE_SUPPORT_VOLUME | ENDPOINT_HARDWARE_SUPPORT_MUTE},
        {eRender, u"Speakerphone", ENDPOINT_HARDWARE_SUPPORT_VOLUME | ENDPOINT_HARDWARE_SUPPORT_MUTE},
        {eCapture, u"High Definition", 0},  // software volume
    };
    for (const Case& c : cases) {
        // Seeded with 0xFF so that a call which leaves the mask untouched cannot pass as the
        // expected 0.
        DWORD mask = 0xFF;
        ASSERT_EQ(Volume(c.flow, c.name)->QueryHardwareSupport(&mask), S_OK);
        EXPECT_EQ(mask, c.mask) << c.flow;
    }
}

TEST_F(EndpointVolumeTest, CallbacksHearEveryChangeWithItsContext) {
    ComPtr<IAudioEndpointVolume> microphone = Volume(eCapture, u"Speakerphone");
    // Adopt takes over the single reference that new creates, without an extra AddRef.
    auto log = ComPtr<VolumeLog>::Adopt(new VolumeLog);
    ASSERT_EQ(microphone->RegisterControlChangeNotify(log.Get()), S_OK);
    ASSERT_EQ(microphone->SetMasterVolumeLevelScalar(0.5f, &kOurContext), S_OK);
    ASSERT_EQ(microphone->SetMasterVolumeLevelScalar(0.5f, &kOurContext), S_OK);  // no change, no notice
    audiotest::RunSimCommand("mute speakerphone mic on");                          // at the machine
    // This changes the render endpoint, so the capture endpoint's callback must get no notice from
    // it.
    audiotest::RunSimCommand("volume speakerphone master 20");                     // the loudspeaker's
    const std::vector<AUDIO_VOLUME_NOTIFICATION_DATA> notices = log->Notices();
    // Two notices come from the first 0.5 write and the mute at the machine; the repeated write
    // and the loudspeaker change add none.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].guidEventContext, kOurContext);
    EXPECT_EQ(notices[0].fMasterVolume, 0.5f);
    EXPECT_FALSE(notices[0].bMuted);
    // A change made at the machine carries no writer's context.
    EXPECT_EQ(notices[1].guidEventContext, GUID_NULL);
    EXPECT_TRUE(notices[1].bMuted);
    EXPECT_EQ(microphone->UnregisterControlChangeNotify(log.Get()), S_OK);
    // The second unregister fails because the callback is no longer registered.
    EXPECT_EQ(microphone->UnregisterControlChangeNotify(log.Get()), E_INVALIDARG);
    audiotest::RunSimCommand("mute speakerphone mic off");
    // After unregistering, the unmute no longer reaches the log.
    EXPECT_EQ(log->Notices().size(), 2u);
}

TEST_F(EndpointVolumeTest, AnEndpointOfAGoneDeviceAnswersInvalidated) {
    ComPtr<IAudioEndpointVolume> microphone = Volume(eCapture, u"Speakerphone");
    // The interface is still held after the unplug, but its reads and writes now answer
    // AUDCLNT_E_DEVICE_INVALIDATED.
    audiotest::RunSimCommand("unplug speakerphone");
    float level = 0;
    BOOL muted = FALSE;
    EXPECT_EQ(microphone->GetMasterVolumeLevelScalar(&level), AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(microphone->GetMute(&muted), AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(microphone->SetMute(TRUE, nullptr), AUDCLNT_E_DEVICE_INVALIDATED);
}

TEST_F(EndpointVolumeTest, ASystemWithoutEndpointServicesHasNoEnumerator) {
    // Replaces the world from SetUp with one whose machine lacks endpoint services, so the
    // enumerator's class is not registered.
    audiotest::UseWorld("machine endpoint-services=no\ndevice mx7700-speakerphone\n");
    ComPtr<IMMDeviceEnumerator> enumerator;
    EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IMMDeviceEnumerator::kIID,
                               enumerator.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
