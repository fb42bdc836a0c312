// The reader of a headless script: lines arrive whole and in order however
// far the reader runs ahead, and a reader held back by a full queue does not
// keep its owner from going away.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "platform/dialogs/headless_input.h"
#include "testing/watchdog.h"

namespace {

std::string NumberedLines(size_t count) {
    std::string text;
    for (size_t i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(HeadlessInput, LinesBeyondTheQueueArriveInOrderOnceTaken) {
    Watchdog watchdog(std::chrono::seconds(30), "reading a long script");
    // Three times the queue limit makes the reader fill the queue and wait for room several times,
    // so order has to hold across refills.
    const size_t count = 3 * kMaxQueuedHeadlessLines;
    std::istringstream in(NumberedLines(count));
    std::mutex mutex;
    std::condition_variable woken;
    size_t wakes = 0;
    // The callback is called as the reader makes lines available. Counting calls lets the loop
    // below wait without missing one that comes between Next and the wait.
    HeadlessInput input(in, [&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    });
    size_t taken = 0;
    while (!input.Exhausted()) {
        if (std::optional<HeadlessLine> line = input.Next()) {
            ++taken;
            // Line numbers start at 1 and match the order the lines were taken in.
            ASSERT_EQ(line->number, taken);
            ASSERT_EQ(line->text, "line " + std::to_string(taken));
            continue;
        }
        std::unique_lock lock(mutex);
        const size_t seen = wakes;
        // Waking on a changed count, a queued line or exhaustion means a notify sent before the
        // lock was taken is not slept through.
        woken.wait(lock, [&] { return wakes != seen || input.HasLine() || input.Exhausted(); });
    }
    EXPECT_EQ(taken, count);
}

TEST(HeadlessInput, OwnerGoesAwayWhileTheReaderWaitsForRoom) {
    Watchdog watchdog(std::chrono::seconds(30), "dropping a full reader");
    std::istringstream in(NumberedLines(2 * kMaxQueuedHeadlessLines));
    std::mutex mutex;
    std::condition_variable woken;
    size_t wakes = 0;
    {
        HeadlessInput input(in, [&] {
            std::lock_guard lock(mutex);
            ++wakes;
            woken.notify_all();
        });
        std::unique_lock lock(mutex);
        // This waits until the reader has filled the queue, then destroys the input while the
        // reader waits for room. The destructor has to return without the rest being taken.
        woken.wait(lock, [&] { return wakes >= kMaxQueuedHeadlessLines; });
    }
    // The stream never reached its end, so the reader stopped at the full queue instead of
    // draining the input.
    EXPECT_FALSE(in.eof());
}

}  // namespace
