// The public device-manager object: forwarding, sink registration and the
// relay of the core's events, over a fake core.
#include "devhub/entry/device_manager_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devhub/core/tests/support/event_recorder.h"
#include "devhub/core/tests/support/failing_allocations.h"
#include "devhub/entry/tests/factory/fake_core.h"

using devhub_test::EventRecorder;
using devhub_test::FakeCore;
using Lines = std::vector<std::string>;

namespace {

// Each test builds its own wrapper over this fixture's core, which SetUp has already initialised
// with mask 7, so registrations are accepted unless a test swaps in another core.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, core.Initialize(7)); }

    FakeCore core;
    EventRecorder first;
    EventRecorder second;
};

// Each RegisterEvents adds one callback to the core, and each core callback relays to the
// wrapper's list, so one sink registered twice hears a single arrival twice.
TEST_F(WrapperTest, SameSinkTwiceIsListedOnceButRegisteredTwice) {
    CDeviceManagerWrapper wrapper(&core);
    ASSERT_EQ(0, wrapper.RegisterEvents(&first));
    ASSERT_EQ(0, wrapper.RegisterEvents(&first));
    EXPECT_EQ(2u, core.callbacks.size());
    core.RaiseArrival(5, DT_VIDEO);
    EXPECT_EQ((Lines{"arrival 5 1", "arrival 5 1"}), first.Lines());
}

// Two registrations give two core callbacks, and each relays to both listed sinks in order, so one
// arrival yields four calls: first, second, first, second.
TEST_F(WrapperTest, EverySinkHearsEachEventInRegistrationOrder) {
    CDeviceManagerWrapper wrapper(&core);
    Lines order;
    first.onEvent = [&](const std::string&) { order.push_back("first"); };
    second.onEvent = [&](const std::string&) { order.push_back("second"); };
    ASSERT_EQ(0, wrapper.RegisterEvents(&first));
    ASSERT_EQ(0, wrapper.RegisterEvents(&second));
    core.RaiseArrival(1, DT_MICROPHONE);
    EXPECT_EQ((Lines{"first", "second", "first", "second"}), order);
}

// Removing a sink that is not the last leaves both core callbacks in place; only when the list
// empties are they all taken back, and the core stays initialised and usable.
TEST_F(WrapperTest, UnregisteringTheLastSinkDetachesWithoutUninitialisingTheCore) {
    CDeviceManagerWrapper wrapper(&core);
    ASSERT_EQ(0, wrapper.RegisterEvents(&first));
    ASSERT_EQ(0, wrapper.RegisterEvents(&second));
    EXPECT_EQ(0, wrapper.UnregisterEvents(&first));
    EXPECT_EQ(2u, core.callbacks.size());
    EXPECT_EQ(0, wrapper.UnregisterEvents(&second));
    EXPECT_TRUE(core.callbacks.empty());
    EXPECT_EQ(0, core.nUninitialize);
    LONG lCount = 0;
    EXPECT_EQ(0, wrapper.GetDeviceCount(DT_VIDEO, &lCount));
}

// Leaving the scope destroys the wrapper while two sinks are still registered, so its destruction
// must take both core callbacks back.
TEST_F(WrapperTest, DestroyedObjectLeavesNoRegistrationBehind) {
    {
        CDeviceManagerWrapper wrapper(&core);
        ASSERT_EQ(0, wrapper.RegisterEvents(&first));
        ASSERT_EQ(0, wrapper.RegisterEvents(&second));
    }
    EXPECT_TRUE(core.callbacks.empty());
    core.RaiseArrival(1, DT_VIDEO);  // reaches nobody, frees nothing twice
}

// The second sink, removed by the first one's handler, hears neither relay, while the first still
// hears both because the core callbacks stay until the list is empty.
TEST_F(WrapperTest, SinkMayUnregisterAnotherFromInsideAnEvent) {
    CDeviceManagerWrapper wrapper(&core);
    first.onEvent = [&](const std::string&) { wrapper.UnregisterEvents(&second); };
    ASSERT_EQ(0, wrapper.RegisterEvents(&first));
    ASSERT_EQ(0, wrapper.RegisterEvents(&second));
    core.RaiseArrival(1, DT_VIDEO);
    EXPECT_TRUE(second.Lines().empty());
    EXPECT_EQ(2u, first.Lines().size());
}

// A core that was never initialised refuses the registration, and a wrapper made over a null core
// answers E_FAIL to both a query and a registration.
TEST_F(WrapperTest, RegistrationRefusedByTheCoreIsPassedOn) {
    FakeCore uninitialised;
    CDeviceManagerWrapper wrapper(&uninitialised);
    EXPECT_EQ(E_FAIL, wrapper.RegisterEvents(&first));
    CDeviceManagerWrapper orphan(nullptr);
    LONG lCount = 0;
    EXPECT_EQ(E_FAIL, orphan.GetDeviceCount(DT_VIDEO, &lCount));
    EXPECT_EQ(E_FAIL, orphan.RegisterEvents(&first));
}

struct ForwardCase {
    HRESULT hrCore;
    LONG lExpected;
};

class WrapperForwardTest : public WrapperTest, public ::testing::WithParamInterface<ForwardCase> {};

// Every query returns the core's result unchanged when it is negative and 0 otherwise: with
// hrQuery S_FALSE (1) or 122 each call returns 0, and with E_FAIL each returns E_FAIL.
TEST_P(WrapperForwardTest, NegativeResultsPassUnchangedOthersBecomeZero) {
    core.hrQuery = GetParam().hrCore;
    CDeviceManagerWrapper wrapper(&core);
    LONG lValue = 0;
    ULONG ulWords = 0;
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDeviceCount(DT_VIDEO, &lValue));
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDeviceByIndex(DT_VIDEO, 0, &lValue));
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDeviceFriendlyName(1, nullptr, &ulWords));
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDevicePath(1, nullptr, &ulWords));
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDeviceType(1, &lValue));
    EXPECT_EQ(GetParam().lExpected, wrapper.GetDeviceVidPidRev(1, &ulVid, &ulPid, &ulRev));
}

INSTANTIATE_TEST_SUITE_P(Results, WrapperForwardTest,
                         ::testing::Values(ForwardCase{S_OK, 0}, ForwardCase{S_FALSE, 0}, ForwardCase{122, 0},
                                           ForwardCase{E_FAIL, E_FAIL}, ForwardCase{E_INVALIDARG, E_INVALIDARG}));

// 1024 sinks fill the list's storage exactly (it doubles from 1), so the
// next sink and every copy for a relay need a block of at least 8 KiB.
class WrapperOutOfMemoryTest : public WrapperTest {
protected:
    static constexpr size_t kSinks = 1024;
    // With 8-byte pointers this is 1024 × 8 = 8192 bytes, the size of the full list.
    static constexpr size_t kLargeBlock = kSinks * sizeof(void*);

    // All 1024 sinks are registered before each test starts, so the list is full and any further
    // growth or copy needs the large block.
    void SetUp() override {
        WrapperTest::SetUp();
        for (EventRecorder& sink : sinks) ASSERT_EQ(0, wrapper.RegisterEvents(&sink));
    }

    CDeviceManagerWrapper wrapper{&core};
    std::vector<EventRecorder> sinks = std::vector<EventRecorder>(kSinks);
};

// The failed registration must leave the sink out of the list, so a later relay does not reach it.
TEST_F(WrapperOutOfMemoryTest, SinkListThatCannotGrowAnswersFail) {
    LONG lResult = 0;
    {
        devhub_test::FailingAllocations failing(kLargeBlock);
        lResult = wrapper.RegisterEvents(&first);
    }
    EXPECT_EQ(E_FAIL, lResult);
    wrapper.OnDeviceArrival(1, DT_VIDEO);
    EXPECT_TRUE(first.Lines().empty());
}

// A relay made while the copy cannot be allocated reaches no sink; once allocation works again the
// next relay arrives normally, as a single line because OnDeviceArrival is called directly once.
TEST_F(WrapperOutOfMemoryTest, EventThatCannotBeCopiedForTheRelayIsDropped) {
    {
        devhub_test::FailingAllocations failing(kLargeBlock);
        wrapper.OnDeviceArrival(1, DT_VIDEO);
    }
    EXPECT_TRUE(sinks.front().Lines().empty());
    wrapper.OnDeviceArrival(2, DT_VIDEO);
    EXPECT_EQ((Lines{"arrival 2 1"}), sinks.front().Lines());
}

}  // namespace
