// Device checks asked for while one is running wait for it, run once each,
// and never run inside it.
#include "checkup/check_sequencer.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Records "begin X"/"end X" and, inside chosen checks, asks for others the
// way a device message arriving in a message box would.
class SequencerProbe {
public:
    CCheckSequencer sequencer{[this](DeviceCheck check) { Run(check); }};
    std::vector<std::string> trace;
    std::vector<std::pair<DeviceCheck, unsigned>> requestsInside;  // (during check, request)

private:
    void Run(DeviceCheck check) {
        const std::string name = check == kCameraCheck ? "camera" : "speakerphone";
        trace.push_back("begin " + name);
        for (auto it = requestsInside.begin(); it != requestsInside.end();) {
            if (it->first == check) {
                const unsigned request = it->second;
                it = requestsInside.erase(it);
                sequencer.Request(request);
            } else {
                ++it;
            }
        }
        trace.push_back("end " + name);
    }
};

TEST(CheckSequencerTest, RunsARequestAtOnceWhenIdle) {
    SequencerProbe probe;
    probe.sequencer.Request(kSpeakerphoneCheck);
    EXPECT_THAT(probe.trace, ElementsAre("begin speakerphone", "end speakerphone"));
    EXPECT_FALSE(probe.sequencer.IsRunning());
}

TEST(CheckSequencerTest, RequestDuringACheckRunsAfterIt) {
    SequencerProbe probe;
    probe.requestsInside = {{kCameraCheck, kSpeakerphoneCheck}};
    probe.sequencer.Request(kCameraCheck);
    EXPECT_THAT(probe.trace, ElementsAre("begin camera", "end camera", "begin speakerphone", "end speakerphone"));
}

TEST(CheckSequencerTest, SameCheckAskedForInsideItselfRunsOnceMore) {
    SequencerProbe probe;
    probe.requestsInside = {{kCameraCheck, kCameraCheck}, {kCameraCheck, kCameraCheck}};
    probe.sequencer.Request(kCameraCheck);
    EXPECT_THAT(probe.trace, ElementsAre("begin camera", "end camera", "begin camera", "end camera"));
}

TEST(CheckSequencerTest, BothChecksAskedForTogetherRunCameraFirst) {
    SequencerProbe probe;
    probe.requestsInside = {{kSpeakerphoneCheck, kCameraCheck | kSpeakerphoneCheck}};
    probe.sequencer.Request(kSpeakerphoneCheck);
    EXPECT_THAT(probe.trace, ElementsAre("begin speakerphone", "end speakerphone", "begin camera", "end camera",
                                         "begin speakerphone", "end speakerphone"));
}

}  // namespace
