// The speaker device-type manager against the simulated speakerphone: the
// property table, which volumes a write sets, which changes reach the
// callbacks, sounds played to their end, and devices without a loudspeaker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devhub/audio/speaker_device_manager.h"
#include "devhub/audio/tests/managers/callback_log.h"
#include "devhub/audio/tests/support/audio_world.h"
#include "include/devhub.h"
#include "sim/machine/machine.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr ULONG kSpeakerphonePid = 0x0B22;
// A value no call is expected to write: an output still holding it shows the call left it alone.
constexpr LONG kUntouched = 0x5A5A5A5A;

// Appends v as two bytes, low byte first, the little-endian order WAV fields use.
void Put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
// A 32-bit field is written as its low 16 bits and then its high 16 bits, which is again
// little-endian.
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A 16 kHz mono 16-bit file of a constant value.
std::string ConstantWave(unsigned frames, short value) {
    std::string data;
    for (unsigned i = 0; i < frames; ++i) Put16(data, unsigned(value) & 0xFFFF);
    std::string file = "RIFF";
    // The RIFF size covers everything after this field: 36 header bytes plus the data. For 3200
    // frames the data is 6400 bytes, so the size is 6436.
    Put32(file, 36 + unsigned(data.size()));
    file += "WAVEfmt ";
    // The fmt chunk fields in order: chunk size 16, PCM format 1, one channel, 16000 Hz, 32000
    // bytes per second (16000 × 2), block align 2, 16 bits per sample.
    Put32(file, 16), Put16(file, 1), Put16(file, 1), Put32(file, 16000), Put32(file, 32000), Put16(file, 2),
        Put16(file, 16);
    file += "data";
    Put32(file, unsigned(data.size()));
    return file + data;
}

class SpeakerManagerTest : public ::testing::Test {
protected:
    // The world holds a speakerphone, an onboard audio device and a camera. The speaker ID is the
    // speakerphone's, and SetUp rejects a null manager or an ID of 0.
    SpeakerManagerTest()
        : world("device mx7700-speakerphone\ndevice onboard-audio\ndevice mx7700-camera\n"),
          manager(static_cast<ISpeakerDeviceManager*>(world.TypeManager(DT_SPEAKER))),
          id(world.DeviceId(DT_SPEAKER, kSpeakerphonePid)) {}
    void SetUp() override {
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(id, 0);
        ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
        // 3200 frames at 16000 Hz play for 0.2 s; the constant sample value makes the file easy to
        // build.
        WriteText(folder.File("beep.wav"), ConstantWave(3200, 8000));  // 0.2 s
        beep = folder.WideFile("beep.wav");
    }
    void TearDown() override {
        // Unregisters until the call fails. One test registers the log a second time, the manager
        // keeps both entries, and a single call would leave the log registered after it is
        // destroyed.
        while (manager->UnregisterCallback(&log) == S_OK) {
        }
    }
    // A fresh snapshot each call, so every check reads the device as it is now.
    sim::DeviceState Speakerphone() { return sim::machine().State("speakerphone")->Snapshot(); }
    // Builds exactly the text CallbackLog writes for a property report on the speakerphone.
    std::string Line(LONG prop, LONG value) {
        return "property " + std::to_string(id) + " " + std::to_string(prop) + " " + std::to_string(value);
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    AudioWorld world;
    ISpeakerDeviceManager* manager;
    LONG id;
    CallbackLog log;
    ScratchFolder folder;
    std::u16string beep;
};

TEST_F(SpeakerManagerTest, PropertyTable) {
    // The expected result of each operation for one speaker property.
    struct Case {
        LONG prop;
        LONG access;
        HRESULT attributes;
        bool range;  // the attributes are the volume range, else nothing written
        HRESULT get;
        LONG value;  // kUntouched: nothing written
        HRESULT set;
        HRESULT enable;
    };
    // Here a write to a read-only property fails with E_FAIL, not with E_INVALIDARG.
    const Case cases[] = {
        {RK_SDP_PRODUCT_ID, RK_PROPERTY_READ_ONLY, E_INVALIDARG, false, S_OK, 0x0B22, E_FAIL, E_INVALIDARG},
        {RK_SDP_VENDOR_ID, RK_PROPERTY_READ_ONLY, E_INVALIDARG, false, S_OK, 0x2F7A, E_FAIL, E_INVALIDARG},
        {RK_SDP_REVISION, RK_PROPERTY_READ_ONLY, E_INVALIDARG, false, S_OK, 0x0100, E_FAIL, E_INVALIDARG},
        {3, RK_PROPERTY_NOT_AVAILABLE, S_OK, false, S_OK, kUntouched, S_OK, S_OK},
        // Readable and writable, yet the control only knows master and mute.
        {RK_SDP_VOLUME, RK_PROPERTY_NOT_AVAILABLE, S_OK, true, S_OK, 65535, S_OK, S_OK},
        {RK_SDP_MASTER_VOLUME, RK_PROPERTY_READ_WRITE, S_OK, true, S_OK, 65535, S_OK, S_OK},
        {RK_SDP_ALL_VOLUMES, RK_PROPERTY_NOT_AVAILABLE, S_OK, false, S_OK, kUntouched, S_OK, S_OK},
        {RK_SDP_MUTE, RK_PROPERTY_READ_WRITE, E_INVALIDARG, false, S_OK, 0, S_OK, S_OK},
        {8, RK_PROPERTY_NOT_AVAILABLE, S_OK, false, S_OK, kUntouched, S_OK, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        LONG access = kUntouched;
        EXPECT_EQ(manager->GetDevicePropertyAccessType(id, c.prop, &access), S_OK);
        EXPECT_EQ(access, c.access);
        LONG range[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(manager->GetDevicePropertyAttributes(id, c.prop, &range[0], &range[1], &range[2], &range[3]),
                  c.attributes);
        // Where the row has no range, all four slots must still hold kUntouched.
        const std::vector<LONG> expected_range =
            c.range ? std::vector<LONG>{0, 65535, 1, 32768} : std::vector<LONG>(4, kUntouched);
        EXPECT_EQ(std::vector<LONG>(range, range + 4), expected_range);
        LONG value = kUntouched;
        EXPECT_EQ(manager->GetDeviceLONGProperty(id, c.prop, &value), c.get);
        EXPECT_EQ(value, c.value);
        // Writes back what was read, or 65535 when nothing was read.
        EXPECT_EQ(manager->SetDeviceLONGProperty(id, c.prop, value == kUntouched ? 65535 : value), c.set);
        EXPECT_EQ(manager->EnableDevicePropertyEvents(id, c.prop), c.enable);
    }
    EXPECT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_VOLUME, nullptr), E_INVALIDARG);
    EXPECT_EQ(manager->GetDevicePropertyAccessType(id, RK_SDP_MUTE, nullptr), E_INVALIDARG);
    LONG lMin = 0, lMax = 0, lStep = 0;
    // A null pointer in the fourth slot makes the whole attributes call fail.
    EXPECT_EQ(manager->GetDevicePropertyAttributes(id, RK_SDP_VOLUME, &lMin, &lMax, &lStep, nullptr), E_INVALIDARG);
    EXPECT_EQ(manager->Reserved(1, 2), S_OK);
}

// A volume write sets master and wave output alike; a master write leaves
// the wave output alone; all volumes sets both.
TEST_F(SpeakerManagerTest, VolumeWritesSetTheirControls) {
    struct Case {
        LONG prop;
        LONG value;
        double master;
        double wave;
    };
    // The rows run in order, each on the state the previous row left. Volume 32768 sets both to
    // 0.5. Master 65535 raises only master to 1.0, so wave stays 0.5. Volume 0 zeroes both. All
    // volumes 16384 sets both to 0.25. Master 70000 clamps master to 1.0, and wave stays 0.25.
    const Case cases[] = {
        {RK_SDP_VOLUME, 32768, 0.5, 0.5},
        {RK_SDP_MASTER_VOLUME, 65535, 1.0, 0.5},
        {RK_SDP_VOLUME, 0, 0.0, 0.0},
        {RK_SDP_ALL_VOLUMES, 16384, 0.25, 0.25},
        {RK_SDP_MASTER_VOLUME, 70000, 1.0, 0.25},  // beyond the scale: the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.prop) + " " + std::to_string(c.value));
        ASSERT_EQ(manager->SetDeviceLONGProperty(id, c.prop, c.value), S_OK);
        EXPECT_NEAR(Speakerphone().master_volume, c.master, 0.001);
        EXPECT_NEAR(Speakerphone().wave_volume, c.wave, 0.001);
        LONG master = kUntouched, wave = kUntouched;
        ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_MASTER_VOLUME, &master), S_OK);
        ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_VOLUME, &wave), S_OK);
        // The read values are the fractions on the 0 to 65535 scale; the tolerance of 2 covers
        // rounding, for example 0.5 × 65535 = 32767.5.
        EXPECT_NEAR(master, c.master * 65535, 2);
        EXPECT_NEAR(wave, c.wave * 65535, 2);
    }
    // The speaker mute acts on the wave output's mute.
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_SDP_MUTE, 1), S_OK);
    EXPECT_TRUE(Speakerphone().wave_mute);
    LONG mute = kUntouched;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_MUTE, &mute), S_OK);
    EXPECT_EQ(mute, 1);
}

// Changes made in the simulated machine: the wave output volume and the
// mute are reported, the master volume is not; a callback registered twice
// hears each change twice.
TEST_F(SpeakerManagerTest, WaveVolumeAndMuteChangesReachTheCallbacks) {
    // A second registration of the same log: this manager keeps both entries, so every report
    // arrives twice.
    ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
    ASSERT_EQ(manager->EnableDevicePropertyEvents(id, RK_SDP_VOLUME), S_OK);
    RunSimCommand("volume speakerphone master 30");
    RunSimCommand("volume speakerphone wave 50");
    // Two reports are expected for the wave change, one per registration; the master change adds
    // none.
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 4") >= 2; }));
    RunSimCommand("mute speakerphone wave on");
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Line(RK_SDP_MUTE, 1)) >= 2; }));
    const std::vector<std::string> lines = log.With("property");
    const std::string wave = "property " + std::to_string(id) + " 4 ";
    // Exactly four lines: two identical wave volume reports, then two mute reports.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0].rfind(wave, 0), 0u);
    // Wave at 50 percent reads about 32767 (0.5 × 65535).
    EXPECT_NEAR(std::stol(lines[0].substr(wave.size())), 32767, 2);
    EXPECT_EQ(lines[2], Line(RK_SDP_MUTE, 1));
    EXPECT_EQ(lines[3], Line(RK_SDP_MUTE, 1));
    // The master change was seen (no event), and read back it is current.
    LONG master = 0;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_MASTER_VOLUME, &master), S_OK);
    // Master at 30 percent reads about 19660 (0.3 × 65535).
    EXPECT_NEAR(master, 0.3 * 65535, 2);
}

TEST_F(SpeakerManagerTest, ASoundPlaysToItsEnd) {
    ASSERT_EQ(manager->PlaySound(id, beep.c_str(), 0, FALSE), S_OK);
    // The start is logged before PlaySound returns, so it is checked without pumping.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"sound " + std::to_string(id) + " started"});
    ASSERT_TRUE(PumpUntil([&] { return log.Count("sound " + std::to_string(id) + " finished") == 1; }));
    // Again on the same speaker: its player is reused.
    ASSERT_EQ(manager->PlaySound(id, beep.c_str(), 0, FALSE), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("sound " + std::to_string(id) + " finished") == 2; }));
    // Each play reports one start and one finish.
    EXPECT_EQ(log.Count("sound " + std::to_string(id) + " started"), 2u);
}

TEST_F(SpeakerManagerTest, ALoopingSoundPlaysUntilStopped) {
    ASSERT_EQ(manager->PlaySound(id, beep.c_str(), 0, TRUE), S_OK);
    // Each completion starts the file again instead of being reported.
    ASSERT_TRUE(PumpUntil([&] { return log.Count("sound " + std::to_string(id) + " started") >= 3; }));
    // No completion is reported while looping.
    EXPECT_EQ(log.Count("sound " + std::to_string(id) + " finished"), 0u);
    ASSERT_EQ(manager->StopSound(id), S_OK);
    const size_t started = log.Count("sound " + std::to_string(id) + " started");
    // After the stop, pumping for the whole timeout starts nothing more.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(log.Count("sound " + std::to_string(id) + " started"), started);
    EXPECT_EQ(log.Count("sound " + std::to_string(id) + " finished"), 0u);
}

TEST_F(SpeakerManagerTest, SoundsThatCannotPlayFail) {
    // A file with a RIFF header but no usable format chunk.
    WriteText(folder.File("broken.wav"), "RIFF....WAVEjunk");
    const std::u16string broken = folder.WideFile("broken.wav");
    const std::u16string missing = folder.WideFile("missing.wav");
    const LONG camera = world.DeviceId(DT_VIDEO, 0x0B21);
    EXPECT_EQ(manager->PlaySound(id, broken.c_str(), 0, FALSE), E_FAIL);
    EXPECT_EQ(manager->PlaySound(id, missing.c_str(), 0, FALSE), E_FAIL);
    // A null path fails rather than being dereferenced by the test.
    EXPECT_EQ(manager->PlaySound(id, nullptr, 0, FALSE), E_FAIL);
    // The camera has no wave output, so playing on it fails.
    EXPECT_EQ(manager->PlaySound(camera, beep.c_str(), 0, FALSE), E_FAIL);
    EXPECT_EQ(manager->StopSound(camera), E_FAIL);
    EXPECT_EQ(manager->StopSound(id), S_OK);  // nothing playing
    // A failed play reports neither a start nor a finish.
    EXPECT_TRUE(log.With("sound").empty());
}

TEST_F(SpeakerManagerTest, ADeviceWithoutWaveOutputIsRefused) {
    const LONG camera = world.DeviceId(DT_VIDEO, 0x0B21);
    for (LONG unknown : {camera, LONG{999}}) {
        SCOPED_TRACE(unknown);
        LONG value = kUntouched;
        EXPECT_EQ(manager->GetDeviceLONGProperty(unknown, RK_SDP_VOLUME, &value), E_FAIL);
        // A refused get leaves the output untouched.
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(manager->SetDeviceLONGProperty(unknown, RK_SDP_MUTE, 1), E_FAIL);
        EXPECT_EQ(manager->EnableDevicePropertyEvents(unknown, RK_SDP_MUTE), E_FAIL);
        WCHAR name[64];
        DWORD count = 64;
        EXPECT_EQ(manager->GetDeviceFriendlyName(unknown, name, &count), E_FAIL);
    }
    // The mute writes to unknown IDs did not mute the speakerphone.
    EXPECT_FALSE(Speakerphone().wave_mute);
    // The speakerphone again: the failed lookups left nothing selected.
    LONG value = kUntouched;
    EXPECT_EQ(manager->GetDeviceLONGProperty(id, RK_SDP_MASTER_VOLUME, &value), S_OK);
    // Master is still at full scale, and the lookups left the speakerphone reachable.
    EXPECT_EQ(value, 65535);
}

TEST_F(SpeakerManagerTest, NamesCountsAndTheDefaultDevice) {
    WCHAR name[64] = {};
    DWORD count = 64;
    ASSERT_EQ(manager->GetDeviceFriendlyName(id, name, &count), S_OK);
    EXPECT_EQ(std::u16string(name), u"Speakers (Auditron MX7700 Speakerphone)");
    // On success the count is the name's length, without the terminator.
    EXPECT_EQ(count, std::u16string(name).size());
    // A null buffer is rejected even when the count is large enough.
    EXPECT_EQ(manager->GetDeviceFriendlyName(id, nullptr, &count), E_INVALIDARG);
    LONG default_id = 0;
    ASSERT_EQ(manager->GetDefaultDevice(&default_id), S_OK);
    EXPECT_EQ(default_id, id);  // wave output 0
    EXPECT_EQ(manager->GetDefaultDevice(nullptr), E_INVALIDARG);
    LONG speakers = 0;
    ASSERT_EQ(manager->GetDeviceCount(&speakers), S_OK);
    // Two devices with wave output: the speakerphone and onboard audio. The camera is not counted.
    EXPECT_EQ(speakers, 2);
    WCHAR path[260] = {};
    DWORD path_count = 260;
    EXPECT_EQ(manager->GetDevicePath(id, path, &path_count), S_OK);
    // The path contains the speakerphone's vendor and product IDs, the same values as in the
    // property table.
    EXPECT_NE(std::u16string(path).find(u"vid_2f7a&pid_0b22"), std::u16string::npos);
}

TEST_F(SpeakerManagerTest, ArrivalsAndRemovalsReachTheCallbacks) {
    RunSimCommand("unplug speakerphone");
    ASSERT_TRUE(PumpUntil([&] { return log.Count("removal " + std::to_string(id)) == 1; }));
    RunSimCommand("plug speakerphone");
    ASSERT_TRUE(PumpUntil([&] { return log.Count("arrival") >= 1; }));
    // Plugging and unplugging produce arrival and removal lines but no property reports.
    EXPECT_TRUE(log.With("property").empty());
}

TEST(SpeakerManagerWorld, WithoutACoreEveryQueryFails) {
    // A manager with a null core: registration still works, but every query that needs the core
    // fails.
    CSpeakerDeviceManager manager(nullptr);
    CallbackLog log;
    LONG value = kUntouched;
    EXPECT_EQ(manager.RegisterCallback(&log), S_OK);
    EXPECT_EQ(manager.GetDeviceCount(&value), E_FAIL);
    EXPECT_EQ(manager.GetDeviceLONGProperty(1, RK_SDP_VOLUME, &value), E_FAIL);
    EXPECT_EQ(manager.PlaySound(1, u"x.wav", 0, FALSE), E_FAIL);
    EXPECT_EQ(manager.GetDefaultDevice(&value), E_FAIL);
    EXPECT_EQ(manager.Reserved(0, 0), S_OK);
    // One registration can be removed only once; the second attempt finds no entry.
    EXPECT_EQ(manager.UnregisterCallback(&log), S_OK);
    EXPECT_EQ(manager.UnregisterCallback(&log), E_FAIL);
    // None of the failing queries wrote to value.
    EXPECT_EQ(value, kUntouched);
}

}  // namespace
}  // namespace audio_test
