// Wave devices: one per active audio endpoint, numbered per direction, and
// the driver queries that name their endpoint and their device.
#include <gmock/gmock.h>

#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_runtime.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "platform/wave/mmsystem.h"
#include "sim/tests/world_fixture.h"

namespace {

using namespace audiotest;

// Asks for the size first, in bytes including the terminator. It then fills that many char16_t,
// prefilled with '#' so an unwritten tail would show, and checks and drops the terminator. A
// device number cast to a handle is taken as that device ID.
std::u16string Query(UINT device, UINT size_message, UINT string_message) {
    ULONG size = 0;
    EXPECT_EQ(waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(device)), size_message,
                            reinterpret_cast<DWORD_PTR>(&size), 0),
              MMSYSERR_NOERROR);
    std::u16string text(size / 2, u'#');
    EXPECT_EQ(waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(device)), string_message,
                            reinterpret_cast<DWORD_PTR>(text.data()), size),
              MMSYSERR_NOERROR);
    EXPECT_EQ(text.back(), u'\0');  // the size counts the terminator, in bytes
    text.pop_back();
    return text;
}

class WaveQueriesTest : public ::testing::Test {
protected:
    // COM is set up per test and released in TearDown. The world's three devices give two wave
    // devices per direction, as the first test asserts.
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        UseWorld("device mx7700-speakerphone\ndevice mx7700-camera\ndevice onboard-audio\n");
    }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(WaveQueriesTest, EachDeviceNamesItsEndpointAndItsAudioInterface) {
    ASSERT_EQ(waveInGetNumDevs(), 2u);
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
    const std::vector<simtest::WalkedInterface> audio = simtest::WalkInterfaces(KSCATEGORY_AUDIO);
    // Audio interfaces are paired with wave numbers by position, so both lists must share one
    // order.
    ASSERT_EQ(audio.size(), 2u);
    const char16_t* names[] = {u"Speakerphone", u"High Definition"};
    for (UINT device = 0; device < 2; ++device) {
        SCOPED_TRACE(device);
        EXPECT_EQ(Query(device, DRV_QUERYFUNCTIONINSTANCEIDSIZE, DRV_QUERYFUNCTIONINSTANCEID),
                  IdOf(*FindEndpoint(eCapture, names[device]).Get()));
        EXPECT_EQ(Query(device, DRV_QUERYDEVICEINTERFACESIZE, DRV_QUERYDEVICEINTERFACE), audio[device].path);
    }
}

TEST_F(WaveQueriesTest, RefusesWhatItCannotAnswer) {
    const auto device = [](UINT n) { return reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(n)); };
    ULONG size = 0;
    ASSERT_EQ(waveOutMessage(device(0), DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&size), 0),
              MMSYSERR_NOERROR);
    std::u16string buffer(size / 2, u'#');
    // Two bytes, one character, short of the size that was asked for.
    EXPECT_EQ(waveOutMessage(device(0), DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(buffer.data()), size - 2),
              MMSYSERR_INVALPARAM);
    EXPECT_EQ(buffer, std::u16string(size / 2, u'#'));  // nothing written into a short buffer
    // No place to put the size.
    EXPECT_EQ(waveOutMessage(device(0), DRV_QUERYFUNCTIONINSTANCEIDSIZE, 0, 0), MMSYSERR_INVALPARAM);
    // Only 0 and 1 exist in this world.
    EXPECT_EQ(waveOutMessage(device(2), DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&size), 0),
              MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutMessage(device(0), 0x0800, 0, 0), MMSYSERR_NOTSUPPORTED);
}

TEST_F(WaveQueriesTest, NumberingFollowsTheDevicesThatArePresent) {
    // Taken before the unplug, while both render devices are present.
    const std::u16string onboard = IdOf(*FindEndpoint(eRender, u"High Definition").Get());
    RunSimCommand("unplug speakerphone");
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    ULONG size = 0;
    // A null handle is device ID 0, which after the unplug is the onboard device: the numbering
    // closes the gap.
    ASSERT_EQ(waveOutMessage(nullptr, DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&size), 0),
              MMSYSERR_NOERROR);
    std::u16string id(size / 2, u'#');
    ASSERT_EQ(waveOutMessage(nullptr, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), size),
              MMSYSERR_NOERROR);
    id.pop_back();
    EXPECT_EQ(id, onboard);
    // Without its speaker, the speakerphone gives a capture device only.
    UseWorld("device mx7700-speakerphone speaker=no\n");
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_EQ(waveInGetNumDevs(), 1u);
}

}  // namespace
