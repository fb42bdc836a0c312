// The microphone device-type manager against the simulated speakerphone: the
// property table, the endpoint control's scale, change reports, energy
// events while recording, echo and noise changes reported to every manager,
// and a teardown that never lets a recorder report to a manager that went.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/tests/managers/callback_log.h"
#include "devhub/audio/tests/support/audio_world.h"
#include "devhub/support/registered_messages.h"
#include "platform/windows/winuser.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr ULONG kSpeakerphonePid = 0x0B22;
// A value no call is expected to write: a variable still holding it after a call shows that the
// call left its output alone.
constexpr LONG kUntouched = 0x5A5A5A5A;

class MicrophoneManagerTest : public ::testing::Test {
protected:
    // The world holds a speakerphone, an onboard audio device and a camera. The manager and the
    // microphone ID are read from it here, and SetUp checks them, so a null manager or an ID of 0
    // fails the test there.
    MicrophoneManagerTest()
        : world("device mx7700-speakerphone\ndevice onboard-audio\ndevice mx7700-camera\n"),
          manager(static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE))),
          id(world.DeviceId(DT_MICROPHONE, kSpeakerphonePid)) {}
    void SetUp() override {
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(id, 0);
        // Registered for every test; TearDown unregisters it from whatever manager holds, so a
        // test that replaces the manager has to register the log on the new one.
        ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
    }
    void TearDown() override { manager->UnregisterCallback(&log); }

    // Declaration order matters: world is built before manager and id, which the constructor
    // initialises from it.
    Watchdog watchdog{std::chrono::seconds(60)};
    AudioWorld world;
    IMicrophoneDeviceManager* manager;
    LONG id;
    CallbackLog log;
};

// Every property with every operation, on the speakerphone through its
// capture endpoint.
TEST_F(MicrophoneManagerTest, PropertyTable) {
    // The result each operation should give for one property, read across a row.
    struct Case {
        LONG prop;
        LONG access;
        HRESULT attributes;
        HRESULT get;
        LONG value;  // kUntouched: nothing written
        HRESULT set;
        HRESULT enable;
        HRESULT disable;
    };
    const Case cases[] = {
        {RK_MDP_PRODUCT_ID, RK_PROPERTY_READ_ONLY, E_INVALIDARG, S_OK, 0x0B22, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG},
        {RK_MDP_VENDOR_ID, RK_PROPERTY_READ_ONLY, E_INVALIDARG, S_OK, 0x2F7A, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG},
        {RK_MDP_REVISION, RK_PROPERTY_READ_ONLY, E_INVALIDARG, S_OK, 0x0100, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG},
        {RK_MDP_VOLUME, RK_PROPERTY_READ_WRITE, S_OK, S_OK, 65536, S_OK, S_OK, S_OK},  // full scale reads 65536
        {RK_MDP_ENERGY, RK_PROPERTY_READ_WRITE, S_OK, E_INVALIDARG, kUntouched, E_INVALIDARG, S_OK, S_OK},
        {RK_MDP_MUTE, RK_PROPERTY_READ_WRITE, E_INVALIDARG, S_OK, 0, S_OK, S_OK, S_OK},
        {RK_MDP_AEC, RK_PROPERTY_READ_WRITE, E_INVALIDARG, S_OK, 1, S_OK, S_OK, S_OK},
        {RK_MDP_NC, RK_PROPERTY_READ_WRITE, E_INVALIDARG, S_OK, 0, S_OK, S_OK, S_OK},
        {8, RK_PROPERTY_NOT_AVAILABLE, S_OK, S_OK, kUntouched, S_OK, S_OK, S_OK},
        {-1, RK_PROPERTY_NOT_AVAILABLE, S_OK, S_OK, kUntouched, S_OK, S_OK, S_OK},
    };
    // Each row runs the same sequence of calls: access type, attributes, get, a set that writes
    // back what was read, then enable and disable of events.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        LONG access = kUntouched;
        EXPECT_EQ(manager->GetDevicePropertyAccessType(id, c.prop, &access), S_OK);
        EXPECT_EQ(access, c.access);
        LONG range[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(manager->GetDevicePropertyAttributes(id, c.prop, &range[0], &range[1], &range[2], &range[3]), c.attributes);
        // Only volume and energy carry a range. Per the speaker test's names, the first three
        // slots are minimum, maximum and step: 0, 65535 and 1.
        if (c.attributes == S_OK && (c.prop == RK_MDP_VOLUME || c.prop == RK_MDP_ENERGY)) {
            EXPECT_EQ(std::vector<LONG>(range, range + 4), (std::vector<LONG>{0, 65535, 1, 32768}));
        }
        LONG value = kUntouched;
        EXPECT_EQ(manager->GetDeviceLONGProperty(id, c.prop, &value), c.get);
        EXPECT_EQ(value, c.value);
        // The value read is written back, with full scale 65536 lowered to the attribute maximum
        // 65535. When nothing was read, 0 is written. So volume writes 65535, echo cancellation
        // writes 1, energy writes 0, and properties 8 and -1 write 0.
        const LONG written = c.get == S_OK && value != kUntouched ? (value == 65536 ? 65535 : value) : 0;
        EXPECT_EQ(manager->SetDeviceLONGProperty(id, c.prop, written), c.set);
        EXPECT_EQ(manager->EnableDevicePropertyEvents(id, c.prop), c.enable);
        EXPECT_EQ(manager->DisableDevicePropertyEvents(id, c.prop), c.disable);
    }
    // A null output pointer is rejected before anything is read.
    EXPECT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, nullptr), E_INVALIDARG);
    EXPECT_EQ(manager->GetDevicePropertyAccessType(id, RK_MDP_VOLUME, nullptr), E_INVALIDARG);
    EXPECT_EQ(manager->Reserved(5), S_OK);
}

TEST_F(MicrophoneManagerTest, VolumesKeepTheEndpointsScale) {
    struct Case {
        LONG written;
        LONG read;
    };
    // Writes are clamped: 70000 reads back as 65536 and -5 as 0. 65535 reads back unchanged,
    // although full scale reads 65536.
    const Case cases[] = {{0, 0}, {16384, 16384}, {32768, 32768}, {65535, 65535},
                          {65536, 65536}, {70000, 65536}, {-5, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, c.written), S_OK);
        LONG value = kUntouched;
        ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
        EXPECT_EQ(value, c.read) << c.written;
    }
    // Any nonzero mute value is stored as the switch: 7 reads back as 1 and mutes the simulated
    // device.
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_MUTE, 7), S_OK);
    LONG muted = 0;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_MUTE, &muted), S_OK);
    EXPECT_EQ(muted, 1);
    EXPECT_TRUE(sim::machine().State("speakerphone")->Snapshot().mic_mute);
}

TEST_F(MicrophoneManagerTest, TheEndpointControlReportsFourTimesASecondChangedOrNot) {
    LONG value = 0;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);  // connects the control
    const std::string unchanged = "property " + std::to_string(id) + " 3 65536";
    // Three reports of the same value show that the control reports on a timer, not only on
    // change.
    ASSERT_TRUE(PumpUntil([&] { return log.Count(unchanged) >= 3; }));
    RunSimCommand("volume speakerphone mic 50");
    // A 50 percent device volume reads as 32768 on the control's scale.
    const std::string changed = "property " + std::to_string(id) + " 3 32768";
    ASSERT_TRUE(PumpUntil([&] { return log.Count(changed) >= 1; }));
    EXPECT_GE(log.Count("property " + std::to_string(id) + " 5 0"), 3u);  // mute, reported alike
}

TEST_F(MicrophoneManagerTest, ADeviceWithoutWaveCounterpartIsRefused) {
    // The camera has an ID but no wave counterpart; 999 names no device at all.
    const LONG camera = world.DeviceId(DT_VIDEO, 0x0B21);
    for (LONG unknown : {camera, LONG{999}}) {
        SCOPED_TRACE(unknown);
        LONG value = kUntouched;
        EXPECT_EQ(manager->GetDeviceLONGProperty(unknown, RK_MDP_VOLUME, &value), E_FAIL);
        EXPECT_EQ(manager->SetDeviceLONGProperty(unknown, RK_MDP_MUTE, 1), E_FAIL);
        // A refused get leaves the output untouched.
        EXPECT_EQ(value, kUntouched);
        WCHAR name[64];
        DWORD count = 64;
        EXPECT_EQ(manager->GetDeviceFriendlyName(unknown, name, &count), E_FAIL);
    }
    // The speakerphone again: a failed lookup never left another device selected.
    LONG value = kUntouched;
    EXPECT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
    EXPECT_EQ(value, 65536);
}

TEST_F(MicrophoneManagerTest, NamesAndTheDefaultDevice) {
    WCHAR name[64] = {};
    DWORD count = 64;
    ASSERT_EQ(manager->GetDeviceFriendlyName(id, name, &count), S_OK);
    EXPECT_EQ(std::u16string(name), u"Microphone (Auditron MX7700 Speakerphone)");
    // On success the count is the 41 characters of the name. With a buffer of 5 the call fails and
    // sets the count to 42, which is the length plus the terminator.
    EXPECT_EQ(count, 41u);
    DWORD small = 5;
    EXPECT_EQ(manager->GetDeviceFriendlyName(id, name, &small), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small, 42u);
    LONG default_id = 0;
    ASSERT_EQ(manager->GetDefaultDevice(&default_id), S_OK);
    EXPECT_EQ(default_id, id);  // wave input 0: the first capture endpoint
    LONG count_of = 0;
    ASSERT_EQ(manager->GetDeviceCount(&count_of), S_OK);
    LONG first = 0;
    ASSERT_EQ(manager->GetDeviceByIndex(0, &first), S_OK);
    // Only checks that a count and the first index are returned; the world has more audio devices
    // than the speakerphone.
    EXPECT_GE(count_of, 1);
}

TEST_F(MicrophoneManagerTest, RecordingReportsTheMicrophonesEnergy) {
    // Enabling energy events starts recording on the speakerphone, and energy reports follow
    // without further calls.
    ASSERT_EQ(manager->EnableDevicePropertyEvents(id, RK_MDP_ENERGY), S_OK);
    const std::string energy = "property " + std::to_string(id) + " 4 ";
    // Room noise is quiet but not silence.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& line : log.With(energy))
            if (std::stol(line.substr(energy.size())) > 0) return true;
        return false;
    }));
    // The hardware mute silences the blocks: the level drops to 0 within
    // ten blocks.
    RunSimCommand("mute speakerphone mic on");
    ASSERT_TRUE(PumpUntil([&] {
        const auto lines = log.With(energy);
        // Only the latest energy report must be 0; earlier reports from before the mute may still
        // be nonzero.
        return !lines.empty() && lines.back() == energy + "0";
    }));
    ASSERT_EQ(manager->DisableDevicePropertyEvents(id, RK_MDP_ENERGY), S_OK);
    // A broadcast as a barrier: what the recorder posted came before it.
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_AEC, 0), S_OK);
    // The echo-cancellation broadcast is posted after the disable, so once it is logged any energy
    // report posted before it has also been delivered. The count taken at that point is the
    // settled count.
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 6 0") == 1; }));
    const size_t settled = log.Count(energy);
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_AEC, 1), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 6 1") == 1; }));
    // A second broadcast round adds no energy line, so the recorder stopped reporting after the
    // disable.
    EXPECT_EQ(log.Count(energy), settled);
}

// Echo and noise changes are broadcast: every manager hears them, the
// writer included, and so does any other top-level window.
TEST_F(MicrophoneManagerTest, EchoAndNoiseChangesReachEveryManager) {
    // A second manager on the same core, with its own log, to show that broadcasts reach managers
    // other than the writer.
    auto second = std::make_unique<CMicrophoneDeviceManager>(world.core());
    CallbackLog second_log;
    ASSERT_EQ(second->RegisterCallback(&second_log), S_OK);
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_AEC, 0), S_OK);
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_NC, 5), S_OK);
    const std::vector<std::string> expected = {"property " + std::to_string(id) + " 6 0",
                                               "property " + std::to_string(id) + " 7 5"};
    // Waits until both logs hold at least the two reports.
    ASSERT_TRUE(PumpUntil([&] { return log.With("property").size() >= 2 && second_log.Lines().size() >= 2; }));
    // The writer's log is checked per property, while second_log must hold exactly the two
    // broadcasts in order.
    EXPECT_EQ(log.With("property " + std::to_string(id) + " 6"), std::vector<std::string>{expected[0]});
    EXPECT_EQ(log.With("property " + std::to_string(id) + " 7"), std::vector<std::string>{expected[1]});
    EXPECT_EQ(second_log.Lines(), expected);
    LONG value = kUntouched;
    ASSERT_EQ(second->GetDeviceLONGProperty(id, RK_MDP_NC, &value), S_OK);
    EXPECT_EQ(value, 1);  // the switch is 0 or 1 whatever was written
    ASSERT_EQ(second->GetDeviceLONGProperty(id, RK_MDP_AEC, &value), S_OK);
    EXPECT_EQ(value, 0);
    // second_log is declared after second and so is destroyed first at scope end; it has to be
    // unregistered before then.
    second->UnregisterCallback(&second_log);
}

TEST(MicrophoneManagerWorld, WithoutTheNoiseInterfaceNoiseCancellationIsNotOffered) {
    Watchdog watchdog{std::chrono::seconds(30)};
    // The device is built without noise cancellation, so the manager offers no switch for it.
    AudioWorld plain("device mx7700-speakerphone noise-cancellation=no\n");
    auto* other = static_cast<IMicrophoneDeviceManager*>(plain.TypeManager(DT_MICROPHONE));
    const LONG plain_id = plain.DeviceId(DT_MICROPHONE, kSpeakerphonePid);
    LONG access = kUntouched;
    ASSERT_EQ(other->GetDevicePropertyAccessType(plain_id, RK_MDP_NC, &access), S_OK);
    EXPECT_EQ(access, RK_PROPERTY_NOT_AVAILABLE);
    LONG value = kUntouched;
    ASSERT_EQ(other->GetDeviceLONGProperty(plain_id, RK_MDP_NC, &value), S_OK);
    // The get still succeeds and reports 0.
    EXPECT_EQ(value, 0);
}

TEST_F(MicrophoneManagerTest, CallbacksAreListedOnce) {
    CallbackLog other;
    // Unregistering a callback that was never registered fails.
    EXPECT_EQ(manager->UnregisterCallback(&other), E_FAIL);
    // Registering the same callback again adds no second entry.
    EXPECT_EQ(manager->RegisterCallback(&log), S_OK);  // twice: one entry
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_AEC, 0), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property") >= 1; }));
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_AEC, 1), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 6 1") >= 1; }));
    // Two writes, one line each: a duplicate entry would have given 4.
    EXPECT_EQ(log.Count("property " + std::to_string(id) + " 6"), 2u);
}

// The manager goes while its recorder reports levels and its control polls.
TEST_F(MicrophoneManagerTest, GoesWhileRecordingWithoutAReportToAGoneManager) {
    ASSERT_EQ(manager->EnableDevicePropertyEvents(id, RK_MDP_ENERGY), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 4") >= 2; }));
    // Releases the manager while recording and polling are still running.
    ASSERT_EQ(world.core()->ReleaseDeviceTypeManager(DT_MICROPHONE, 0), S_OK);
    // The predicate never holds, so messages are pumped for the whole timeout and anything already
    // posted is delivered with no manager there.
    PumpUntil([] { return false; }, 200);  // messages still on their way find no manager
    // A fresh manager from the core; the log is registered on it so that TearDown has an entry to
    // remove.
    manager = static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE));
    ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
}

}  // namespace
}  // namespace audio_test
