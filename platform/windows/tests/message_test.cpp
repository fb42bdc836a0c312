// Posting, retrieval order and filters, registered messages and same-thread
// sending, all on one thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/windows/tests/trace_window.h"
#include "platform/windows/winuser.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

namespace {

// The value -1 used as an HWND filter. The "thread messages" case expects it to pass only messages
// that carry no window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// (hwnd, message) of everything the filter lets through now, removed.
std::vector<std::pair<HWND, UINT>> Drain(HWND filter = nullptr, UINT first = 0, UINT last = 0) {
    // Calls PeekMessageW with PM_REMOVE until it finds nothing more, so the filter's messages are
    // all gone afterwards. Messages the filter rejects stay queued.
    std::vector<std::pair<HWND, UINT>> got;
    MSG msg;
    while (PeekMessageW(&msg, filter, first, last, PM_REMOVE)) got.emplace_back(msg.hwnd, msg.message);
    return got;
}

// The five posts mix two windows and one windowless message, and repeat message numbers. A queue
// that grouped by window or by number would fail the equality.
TEST(PostedMessageTest, ArriveInPostingOrder) {
    HWND a = CreateTraceWindow();
    HWND b = CreateTraceWindow();
    const std::vector<std::pair<HWND, UINT>> posted = {
        {a, WM_USER + 1}, {b, WM_USER + 2}, {nullptr, WM_APP}, {a, WM_USER + 3}, {b, WM_USER + 1},
    };
    for (const auto& [hwnd, message] : posted) ASSERT_TRUE(PostMessageW(hwnd, message, 0, 0));

    // The loop stops after as many messages as were posted, so GetMessageW is never called on an
    // empty queue, where it would wait.
    std::vector<std::pair<HWND, UINT>> got;
    MSG msg;
    while (got.size() < posted.size() && GetMessageW(&msg, nullptr, 0, 0) > 0) got.emplace_back(msg.hwnd, msg.message);
    EXPECT_EQ(got, posted);
}

// PostQuitMessage is called first, yet WM_QUIT arrives last. GetMessageW reports it only once no
// posted message is left, and then returns FALSE with the exit code 7 in wParam.
TEST(PostedMessageTest, QuitComesAfterThePostedMessages) {
    HWND hwnd = CreateTraceWindow();
    PostQuitMessage(7);
    PostMessageW(hwnd, WM_USER, 1, 0);
    PostMessageW(hwnd, WM_USER, 2, 0);

    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // delivered once
}

// a_child is a child of a. A filter on a therefore also matches a_child's message, while a filter
// on a_child does not match a's.
TEST(PostedMessageTest, FiltersChooseWindowsAndRanges) {
    HWND a = CreateTraceWindow();
    HWND a_child = CreateTraceWindow(a, 1);
    HWND b = CreateTraceWindow();
    auto post_all = [&] {
        PostMessageW(a, WM_USER + 1, 0, 0);
        PostMessageW(a_child, WM_USER + 2, 0, 0);
        PostMessageW(b, WM_USER + 3, 0, 0);
        PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
    };
    struct {
        const char* name;
        HWND filter;
        UINT first, last;
        std::vector<std::pair<HWND, UINT>> expected;
    } const cases[] = {
        {"all", nullptr, 0, 0, {{a, WM_USER + 1}, {a_child, WM_USER + 2}, {b, WM_USER + 3}, {nullptr, WM_USER + 4}}},
        {"window and child", a, 0, 0, {{a, WM_USER + 1}, {a_child, WM_USER + 2}}},
        {"child only", a_child, 0, 0, {{a_child, WM_USER + 2}}},
        {"thread messages", kThreadMessagesOnly, 0, 0, {{nullptr, WM_USER + 4}}},
        {"range", nullptr, WM_USER + 2, WM_USER + 3, {{a_child, WM_USER + 2}, {b, WM_USER + 3}}},
        {"window and range", a, WM_USER + 2, WM_USER + 9, {{a_child, WM_USER + 2}}},
    };
    // Each case posts all four messages afresh and checks what its filter removes. It then drains
    // the rest unfiltered, so the next case starts empty. Example: "window and range" accepts a
    // and its children within WM_USER+2..+9. a's WM_USER+1 is below the range, so only a_child's
    // WM_USER+2 comes out.
    for (const auto& c : cases) {
        post_all();
        EXPECT_THAT(Drain(c.filter, c.first, c.last), ElementsAreArray(c.expected)) << c.name;
        Drain();
    }
    MSG msg;
    // A filter naming no live window makes GetMessageW fail at once with -1 and
    // ERROR_INVALID_WINDOW_HANDLE, instead of waiting.
    EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x123450), 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(PostedMessageTest, PeekWithoutRemoveLeavesTheMessage) {
    HWND hwnd = CreateTraceWindow();
    PostMessageW(hwnd, WM_USER, 5, 6);
    MSG msg;
    // PM_NOREMOVE returns the message but leaves it queued. The PM_REMOVE that follows gets the
    // same message, with wParam 5 and lParam 6.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 6);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
}

// Of the three posts, doomed's two are dropped by DestroyWindow, and other's message remains.
TEST(PostedMessageTest, DestroyedWindowLosesItsQueuedMessages) {
    HWND doomed = CreateTraceWindow();
    HWND other = CreateTraceWindow();
    PostMessageW(doomed, WM_USER, 1, 0);
    PostMessageW(other, WM_USER, 2, 0);
    PostMessageW(doomed, WM_USER, 3, 0);
    DestroyWindow(doomed);

    EXPECT_THAT(Drain(), ElementsAre(Pair(other, WM_USER)));
    // Posting to the destroyed handle fails rather than queuing a message that no window could
    // receive.
    EXPECT_FALSE(PostMessageW(doomed, WM_USER, 4, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyWindow(other);
}

TEST(PostedMessageTest, DispatchCallsTheProcedure) {
    HWND hwnd = CreateTraceWindow();
    PostMessageW(hwnd, WM_USER + 8, 9, 0);
    // PumpPending dispatches the post to TraceWindowProc, which logs it, so the trace holds
    // exactly one WM_USER+8.
    PumpPending();
    auto seen = Trace().Of(WM_USER + 8);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, hwnd);
    EXPECT_EQ(seen[0].wParam, 9u);
    DestroyWindow(hwnd);
}

TEST(ThreadMessageTest, NeedsAThreadWithAQueue) {
    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0));
    // A null window makes PostMessageW post to the calling thread. Both messages arrive with a
    // null hwnd, in posting order.
    EXPECT_TRUE(PostMessageW(nullptr, WM_APP + 2, 0, 0));
    EXPECT_THAT(Drain(), ElementsAre(Pair(nullptr, WM_APP + 1), Pair(nullptr, WM_APP + 2)));

    // A thread id without a queue makes PostThreadMessageW fail with ERROR_INVALID_THREAD_ID.
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(RegisteredMessageTest, SameNameSameNumberIgnoringCase) {
    UINT added = RegisterWindowMessageW(u"WM_DEVICEADDED_{D6B7E12F-6B29-4ce5-BEC7-CE262DDB339B}");
    UINT removed = RegisterWindowMessageW(u"WM_DEVICEREMOVED_{09D2EBB3-078D-4b52-BE7D-4E29EDC9B472}");
    EXPECT_GE(added, REGISTERED_MESSAGE_FIRST);
    EXPECT_LE(added, REGISTERED_MESSAGE_LAST);
    EXPECT_GE(removed, REGISTERED_MESSAGE_FIRST);
    EXPECT_NE(added, removed);
    // A name differing only in letter case gets the same number. The empty and null names both
    // give 0.
    EXPECT_EQ(RegisterWindowMessageW(u"wm_deviceadded_{d6b7e12f-6b29-4CE5-bec7-ce262ddb339b}"), added);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

TEST(SendMessageTest, SameThreadCallsTheProcedureDirectly) {
    HWND hwnd = CreateTraceWindow();
    // On the window's own thread, SendMessageW calls the procedure directly and returns its
    // result, without touching the queue.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCCREATE, 0, 0), TRUE);  // the default procedure's answer
    EXPECT_EQ(Trace().Of(WM_NCCREATE).size(), 2u);           // creation and this call
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // nothing queued
    DestroyWindow(hwnd);

    // Clearing the error first shows that the failed send itself set ERROR_INVALID_WINDOW_HANDLE.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
