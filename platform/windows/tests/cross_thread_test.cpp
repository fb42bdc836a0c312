// Messages between threads: broadcasts, posts and sends across threads,
// timers on their owner thread, the wait hook and MsgWaitForMultipleObjects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/sync/synch.h"
#include "testing/watchdog.h"
#include "platform/windows/tests/fake_wait_hook.h"
#include "platform/windows/tests/trace_window.h"
#include "platform/windows/tests/ui_thread.h"
#include "platform/windows/winuser.h"

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

constexpr UINT kAsk = WM_USER + 10;    // answered with 2 * wParam + 1
constexpr UINT kRelay = WM_USER + 11;  // asks the window in lParam, answers its answer + 100

// Records every call together with the thread that ran it. kRelay nests a send inside the handler,
// e.g. kRelay 1 asks the window in lParam with 2, gets 5 and answers 105.
LRESULT AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Trace().Add({hwnd, message, wParam, GetCurrentThreadId()});
    if (message == kAsk) return static_cast<LRESULT>(2 * wParam + 1);
    if (message == kRelay) return SendMessageW(reinterpret_cast<HWND>(lParam), kAsk, wParam + 1, 0) + 100;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// RegisterClassW's result is ignored, so a repeat registration in a later test does no harm;
// creation only names the class.
HWND CreateAnswerWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnswerProc;
    wc.lpszClassName = u"Answer";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"Answer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// The expected trace lists just the two top-level windows, so the children and the HWND_MESSAGE
// window must not receive the broadcast.
TEST(BroadcastTest, ReachesTopLevelWindowsOnEveryThreadButNoChildren) {
    Watchdog watchdog;
    HWND mine = CreateTraceWindow();
    CreateTraceWindow(mine, 1);
    UiThread other;
    HWND theirs = nullptr;
    other.Run([&] {
        theirs = CreateTraceWindow();
        CreateTraceWindow(theirs, 1);
        CreateTraceWindow(HWND_MESSAGE);
    });
    // A registered number is used so that the broadcast message matches no other message in these
    // tests.
    UINT message = RegisterWindowMessageW(u"WM_AECCHANGE_7D074FFE-F182-4c8a-AB5B-5E1F0F481C0E");

    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, message, 3, 4));
    PumpPending();
    other.Run([] {});  // queued after the broadcast, so it has been dispatched there

    EXPECT_THAT(Trace().Of(message), UnorderedElementsAre(TraceEntry{mine, message, 3, GetCurrentThreadId()},
                                                          TraceEntry{theirs, message, 3, other.Id()}));
}

// Each poster uses its own message number, so order can be checked per poster while threads
// interleave freely.
TEST(CrossThreadPostTest, PostsFromEachThreadArriveInOrder) {
    Watchdog watchdog;
    HWND hwnd = CreateTraceWindow();
    constexpr int kThreads = 4;
    constexpr WPARAM kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([hwnd, t] {
            for (WPARAM i = 0; i < kEach; ++i) PostMessageW(hwnd, WM_USER + t, i, 0);
        });

    std::map<UINT, std::vector<WPARAM>> received;
    MSG msg;
    // The loop stops after exactly kThreads * kEach messages (2000 here), so GetMessageW never
    // blocks waiting for more.
    for (size_t got = 0; got < kThreads * kEach && GetMessageW(&msg, nullptr, 0, 0) > 0; ++got)
        received[msg.message].push_back(msg.wParam);
    for (auto& poster : posters) poster.join();

    ASSERT_EQ(received.size(), static_cast<size_t>(kThreads));
    for (const auto& [message, sequence] : received) {
        ASSERT_EQ(sequence.size(), kEach) << message;
        EXPECT_TRUE(std::is_sorted(sequence.begin(), sequence.end())) << message;
    }
}

// Answer 20 gives 2 * 20 + 1 = 41, and the trace shows the procedure ran on the owner thread.
TEST(CrossThreadSendTest, AnswerComesFromTheOwnerThread) {
    Watchdog watchdog;
    UiThread other;
    HWND theirs = nullptr;
    other.Run([&] { theirs = CreateAnswerWindow(); });

    EXPECT_EQ(SendMessageW(theirs, kAsk, 20, 0), 41);
    EXPECT_THAT(Trace().Of(kAsk), ElementsAre(TraceEntry{theirs, kAsk, 20, other.Id()}));
}

// 1 goes to theirs, which sends 2 to mine; mine answers 5 and theirs answers 105. This works only
// because the waiting sender serves sends to itself.
TEST(CrossThreadSendTest, SendsBackToTheWaitingSenderDoNotDeadlock) {
    Watchdog watchdog;
    HWND mine = CreateAnswerWindow();
    UiThread other;
    HWND theirs = nullptr;
    other.Run([&] { theirs = CreateAnswerWindow(); });

    // theirs asks mine while this thread waits for theirs' answer.
    EXPECT_EQ(SendMessageW(theirs, kRelay, 1, reinterpret_cast<LPARAM>(mine)), 105);
    // The kAsk ran on this thread even while it was blocked in SendMessageW.
    EXPECT_THAT(Trace().Of(kAsk), ElementsAre(TraceEntry{mine, kAsk, 2, GetCurrentThreadId()}));
}

TEST(CrossThreadSendTest, SentMessagesAreServedBeforePostedOnes) {
    Watchdog watchdog;
    FakeWaitHook hook;
    SetThreadMessageWaitHook(&hook);
    HWND mine = CreateTraceWindow();
    // Wakes are counted from here, so the post and the send each add one.
    int before = hook.Wakes();
    std::thread other([mine] {
        PostMessageW(mine, WM_USER + 1, 0, 0);
        SendMessageW(mine, WM_USER + 2, 0, 0);
    });
    hook.AwaitWakes(before + 2);  // both are queued

    MSG msg;
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    DispatchMessageW(&msg);
    // The other thread can be joined only after its send was served, because SendMessageW blocks
    // until it is answered.
    other.join();
    SetThreadMessageWaitHook(nullptr);
    auto calls = Trace().Calls();
    // The send, queued after the post, is traced first, so sends go ahead of posted messages.
    EXPECT_THAT(std::vector(calls.end() - 2, calls.end()), ElementsAre(Pair(mine, WM_USER + 2), Pair(mine, WM_USER + 1)));
}

// The owner of a window stays busy (not pumping) while another thread sends
// to it; the wait hook tells when the send is queued.
class UnservedSendTest : public ::testing::Test {
protected:
    // The answer is read only in SenderAnswer, after the join, so it is never read while the
    // sender may still write it.
    void StartSender(HWND target) {
        sender_ = std::thread([this, target] { answer_ = SendMessageW(target, kAsk, 1, 0); });
    }
    LRESULT SenderAnswer() {
        sender_.join();
        return answer_;
    }

    Watchdog watchdog_;
    FakeWaitHook hook_;
    // A manual-reset event the test sets to let the busy owner continue.
    HANDLE go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~UnservedSendTest() override { CloseHandle(go_); }

private:
    std::thread sender_;
    LRESULT answer_ = -1;
};

// The owner blocks on go_ without pumping, so the send stays queued; destroying the window must
// answer it with 0 without running the procedure.
TEST_F(UnservedSendTest, SenderGetsZeroWhenTheWindowIsDestroyed) {
    UiThread owner;
    HWND target = nullptr;
    owner.Run([&] {
        SetThreadMessageWaitHook(&hook_);
        target = CreateAnswerWindow();
    });
    std::promise<int> busy;
    auto baseline = busy.get_future();
    auto done = owner.RunAsync([&] {
        // The baseline is taken inside the busy task, so the next wake counted is the sender's
        // queued send.
        busy.set_value(hook_.Wakes());
        WaitForSingleObject(go_, INFINITE);
        DestroyWindow(target);
        // The hook is installed per thread, so it must be removed on the owner thread.
        SetThreadMessageWaitHook(nullptr);
    });
    int wakes = baseline.get();

    StartSender(target);
    hook_.AwaitWakes(wakes + 1);
    SetEvent(go_);
    EXPECT_EQ(SenderAnswer(), 0);
    done.get();
    EXPECT_TRUE(Trace().Of(kAsk).empty());
}

// The owner thread ends without pumping; the sender must get 0, and afterwards the window must be
// gone and refuse both posts and sends.
TEST_F(UnservedSendTest, SenderGetsZeroWhenTheOwnerThreadEnds) {
    HWND target = nullptr;
    std::promise<int> ready;
    auto baseline = ready.get_future();
    std::thread owner([&] {
        SetThreadMessageWaitHook(&hook_);
        target = CreateAnswerWindow();
        ready.set_value(hook_.Wakes());
        WaitForSingleObject(go_, INFINITE);  // and ends without pumping
    });
    int wakes = baseline.get();

    StartSender(target);
    hook_.AwaitWakes(wakes + 1);
    SetEvent(go_);
    owner.join();
    EXPECT_EQ(SenderAnswer(), 0);
    EXPECT_TRUE(Trace().Of(kAsk).empty());
    EXPECT_FALSE(IsWindow(target));
    EXPECT_FALSE(PostMessageW(target, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(target, kAsk, 1, 0), 0);
}

// Set by SignalTimerProc, which has no other way to reach the test.
HANDLE g_timer_seen = nullptr;

LRESULT SignalTimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Trace().Add({hwnd, message, wParam, GetCurrentThreadId()});
    if (message == WM_TIMER) {
        // The timer is killed on its first tick, so exactly one WM_TIMER is traced.
        KillTimer(hwnd, wParam);
        SetEvent(g_timer_seen);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(CrossThreadTimerTest, TimerSetFromAnotherThreadFiresOnTheOwnerThread) {
    Watchdog watchdog;
    g_timer_seen = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = SignalTimerProc;
    wc.lpszClassName = u"SignalTimer";
    RegisterClassW(&wc);
    UiThread owner;
    HWND theirs = nullptr;
    owner.Run([&] { theirs = CreateWindowExW(0, u"SignalTimer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr); });

    // The timer is set from the test thread, but the expected trace requires the tick on the owner
    // thread.
    ASSERT_EQ(SetTimer(theirs, 7, USER_TIMER_MINIMUM, nullptr), 7u);
    ASSERT_EQ(WaitForSingleObject(g_timer_seen, INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(Trace().Of(WM_TIMER), ElementsAre(TraceEntry{theirs, WM_TIMER, 7, owner.Id()}));
    CloseHandle(g_timer_seen);
}

// The poster waits until the owner sleeps in the hook, so the post must end that Wait through
// Wake().
TEST(WaitHookTest, CrossThreadPostWakesTheHook) {
    Watchdog watchdog;
    FakeWaitHook hook;
    SetThreadMessageWaitHook(&hook);
    HWND hwnd = CreateTraceWindow();
    size_t waits_before = hook.Timeouts().size();
    std::thread poster([&] {
        hook.AwaitWaits(waits_before + 1);  // the owner sleeps in the hook
        PostMessageW(hwnd, WM_USER, 1, 0);
    });

    MSG msg;
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    poster.join();
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_GE(hook.Wakes(), 1);
    // With no timer and no deadline, every Wait gets -1.
    for (int timeout : hook.Timeouts()) EXPECT_EQ(timeout, -1);  // no timer: no limit
    SetThreadMessageWaitHook(nullptr);
}

// Every timeout must lie between 0 and 50, because BlockLocked caps the wait at the timer's due
// time.
TEST(WaitHookTest, WaitLastsAtMostUntilTheNextTimer) {
    Watchdog watchdog;
    FakeWaitHook hook;
    SetThreadMessageWaitHook(&hook);
    HWND hwnd = CreateTraceWindow();
    SetTimer(hwnd, 1, 50, nullptr);

    MSG msg;
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_TIMER);
    auto timeouts = hook.Timeouts();
    ASSERT_FALSE(timeouts.empty());
    // The first wait starts well before the timer is due: it must sleep
    // toward it, not return at once and spin.
    EXPECT_GT(timeouts.front(), 0);
    for (int timeout : timeouts) {
        EXPECT_GE(timeout, 0);
        EXPECT_LE(timeout, 50);
    }
    SetThreadMessageWaitHook(nullptr);
}

// SetEvent must end a MsgWaitForMultipleObjects that is sleeping in the hook; index 0 names the
// event.
TEST(WaitHookTest, SetEventWakesAHookedMsgWait) {
    Watchdog watchdog;
    FakeWaitHook hook;
    SetThreadMessageWaitHook(&hook);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    size_t waits_before = hook.Timeouts().size();
    std::thread setter([&] {
        hook.AwaitWaits(waits_before + 1);
        SetEvent(event);
    });

    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    SetThreadMessageWaitHook(nullptr);
    CloseHandle(event);
}

struct MsgWaitCase {
    const char* name;
    bool post;          // another thread posts to this thread
    bool set_event;     // another thread sets the event
    DWORD wake_mask;
    // With one handle, queue input returns WAIT_OBJECT_0 + 1.
    DWORD expected;     // for one handle
};

TEST(MsgWaitTest, EndsForObjectsOrQueueInput) {
    Watchdog watchdog;
    const MsgWaitCase cases[] = {
        {"post", true, false, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
        {"post, posted-message mask", true, false, QS_ALLPOSTMESSAGE, WAIT_OBJECT_0 + 1},
        {"event", false, true, QS_ALLINPUT, WAIT_OBJECT_0},
        {"post not in mask", true, false, QS_TIMER, WAIT_TIMEOUT},
        {"nothing", false, false, QS_ALLINPUT, WAIT_TIMEOUT},
    };
    MSG msg;
    // This creates the queue first, so posts from the other thread have a target.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    DWORD self = GetCurrentThreadId();
    for (const auto& c : cases) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        std::thread other([&] {
            if (c.post) PostThreadMessageW(self, WM_APP, 0, 0);
            if (c.set_event) SetEvent(event);
        });
        DWORD timeout = c.expected == WAIT_TIMEOUT ? 100 : INFINITE;
        // For timeout cases the other thread finishes first, so a timeout cannot come from a late
        // post. In "post not in mask" the post is queued but QS_TIMER does not match it.
        if (c.expected == WAIT_TIMEOUT) other.join();  // nothing that would end the wait is missing
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, timeout, c.wake_mask), c.expected) << c.name;
        if (other.joinable()) other.join();
        // Drains the queue so the next case starts empty.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CloseHandle(event);
    }
}

// The mask holds only posted-message bits, yet each loop still serves the send: 4 gives 9, and
// done is set only after the answer.
TEST(MsgWaitTest, ServesSendsFromOtherThreadsWhileWaiting) {
    Watchdog watchdog;
    HWND mine = CreateAnswerWindow();
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LRESULT answer = 0;
    std::thread sender([&] {
        answer = SendMessageW(mine, kAsk, 4, 0);
        SetEvent(done);
    });

    EXPECT_EQ(MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLPOSTMESSAGE), WAIT_OBJECT_0);
    sender.join();
    EXPECT_EQ(answer, 9);
    CloseHandle(done);
}

}  // namespace
