// Events, waits, the handle table and recursive mutexes on one thread.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/sync/kernel_object.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace {

// One row per kind and initial state; waits lists the answers of zero-timeout waits taken one
// after another before the test itself sets the event.
struct EventCase {
    const char* name;
    BOOL manual;
    BOOL initial;
    std::vector<DWORD> waits;  // results of successive zero-timeout waits
};

// Whatever the row, the test then ends alike: after SetEvent one wait succeeds, and after
// ResetEvent the next one times out.
TEST(EventTest, AutoResetConsumesManualResetDoesNot) {
    // In "auto, set" the first wait takes the signal and the later ones time out, while in
    // "manual, set" every wait succeeds.
    const EventCase cases[] = {
        {"manual, set", TRUE, TRUE, {WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0}},
        {"auto, set", FALSE, TRUE, {WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT}},
        {"manual, clear", TRUE, FALSE, {WAIT_TIMEOUT}},
        {"auto, clear", FALSE, FALSE, {WAIT_TIMEOUT}},
    };
    for (const auto& c : cases) {
        HANDLE event = CreateEventW(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(event, nullptr);
        for (DWORD expected : c.waits) EXPECT_EQ(WaitForSingleObject(event, 0), expected) << c.name;
        EXPECT_TRUE(SetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << c.name;
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.name;
        CloseHandle(event);
    }
}

TEST(EventTest, WaitWithTimeoutEndsUnsignalled) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    HANDLE pair[] = {event, event};
    // Giving the same handle twice is allowed in a wait for any; only a wait for all rejects it.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 30), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(MultipleWaitTest, AnyReportsTheFirstSignalledObject) {
    HANDLE events[] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, TRUE, nullptr),
                       CreateEventW(nullptr, FALSE, TRUE, nullptr)};
    // The first event is clear, so the answer is index 1. That auto-reset event is consumed, so
    // the next wait answers 2 and the third finds nothing left.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE event : events) CloseHandle(event);
}

TEST(MultipleWaitTest, AllTakesNothingUntilEveryObjectIsSignalled) {
    HANDLE events[] = {CreateEventW(nullptr, FALSE, TRUE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);  // still signalled: not consumed above

    // The wait just above consumed events[0], so both events have to be set again.
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);  // both consumed
    for (HANDLE event : events) CloseHandle(event);
}

TEST(MultipleWaitTest, BadArgumentsFail) {
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The closed handle stays unknown from now on, since handle values are never handed out again.
    CloseHandle(closed);
    struct {
        const char* name;
        std::vector<HANDLE> handles;
        BOOL all;
        DWORD error;
    } const cases[] = {
        {"null", {nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {"invalid value", {INVALID_HANDLE_VALUE}, FALSE, ERROR_INVALID_HANDLE},
        {"closed", {event, closed}, FALSE, ERROR_INVALID_HANDLE},
        {"made up", {reinterpret_cast<HANDLE>(0x7654320)}, FALSE, ERROR_INVALID_HANDLE},
        {"twice in a wait for all", {event, event}, TRUE, ERROR_INVALID_PARAMETER},
        {"none", {}, FALSE, ERROR_INVALID_PARAMETER},
        {"too many", std::vector<HANDLE>(MAXIMUM_WAIT_OBJECTS + 1, event), FALSE, ERROR_INVALID_PARAMETER},
    };
    // Each case must fail with WAIT_FAILED. "none" is refused before any lookup, "too many" has 65
    // copies of a valid handle and fails on the count alone, and "closed" fails even though its
    // first handle is valid, because every handle is resolved before waiting.
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0),
                  WAIT_FAILED)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // Even an infinite wait returns at once for a closed handle, because resolving the handles
    // fails before any sleep.
    EXPECT_EQ(WaitForSingleObject(closed, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

// An object another service keeps in the table (a driver file, say).
class PlainObject : public KernelObject {
public:
    // Records its own destruction, so that the test can see closing the handle release the last
    // reference.
    explicit PlainObject(bool* destroyed) : destroyed_(destroyed) {}
    ~PlainObject() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST(HandleTableTest, CloseHandleWorksForEveryKindOnce) {
    bool destroyed = false;
    // Entered directly into the table, the way other services add their objects, rather than
    // through a Create call.
    HANDLE plain = RegisterKernelObject(std::make_shared<PlainObject>(&destroyed));
    HANDLE handles[] = {plain, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateMutexW(nullptr, FALSE, nullptr)};
    EXPECT_NE(LookupKernelObjectAs<PlainObject>(plain), nullptr);
    // A PlainObject is no WaitableObject, so resolving it fails and the wait fails as it does for
    // an unknown handle.
    EXPECT_EQ(WaitForSingleObject(plain, 0), WAIT_FAILED);  // not waitable
    EXPECT_FALSE(SetEvent(handles[2]));                     // a mutex is no event

    for (HANDLE handle : handles) {
        EXPECT_TRUE(CloseHandle(handle));
        // The first close removed the entry, so the second finds nothing.
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // The table held the only lasting reference, because the pointer returned by the lookup above
    // was a temporary that is already gone.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(LookupKernelObject(plain), nullptr);
    EXPECT_EQ(RegisterKernelObject(nullptr), nullptr);
}

// Values come from a counter that steps by four, so 1000 create-and-close rounds give 1000
// distinct handles.
TEST(HandleTableTest, HandlesAreNeverReused) {
    std::set<HANDLE> seen;
    for (int i = 0; i < 1000; ++i) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(seen.insert(event).second);
        CloseHandle(event);
    }
}

TEST(MutexTest, OwnerTakesItAgainAndReleasesAsOften) {
    // Created owned, the mutex has recursion 1, and the two waits raise it to 3. So three releases
    // succeed and the fourth fails with ERROR_NOT_OWNER.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReleaseMutex(mutex)) << i;
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(mutex);
}

TEST(ClockTest, TicksDoNotGoBackAndThreadIdsStay) {
    ULONGLONG first = GetTickCount64();
    const DWORD self = GetCurrentThreadId();
    Sleep(5);
    // Ticks come from the monotonic clock, so they never decrease across the sleep.
    EXPECT_GE(GetTickCount64(), first);
    EXPECT_NE(self, 0u);
    EXPECT_EQ(GetCurrentThreadId(), self);
    DWORD other = 0;
    // Another thread gets its own nonzero id, while this thread's id stays the same across calls.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);
}

}  // namespace

// A test that counts what is left open sees every kernel object's handle.
TEST(HandleCountTest, FollowsOpenAndClose) {
    DWORD before = 0;
    // INVALID_HANDLE_VALUE stands for the current process here; any other value is refused.
    ASSERT_TRUE(GetProcessHandleCount(INVALID_HANDLE_VALUE, &before));  // the current process
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD during = 0;
    ASSERT_TRUE(GetProcessHandleCount(INVALID_HANDLE_VALUE, &during));
    // Creating one event adds exactly one entry to the table, and closing it takes that entry away
    // again.
    EXPECT_EQ(during, before + 1);
    CloseHandle(event);
    DWORD after = 0;
    ASSERT_TRUE(GetProcessHandleCount(INVALID_HANDLE_VALUE, &after));
    EXPECT_EQ(after, before);
    // Any process handle other than INVALID_HANDLE_VALUE is refused with ERROR_ACCESS_DENIED
    // before the output pointer is looked at.
    EXPECT_FALSE(GetProcessHandleCount(reinterpret_cast<HANDLE>(0x1234), &after));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A null output pointer for the current process fails as well, with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GetProcessHandleCount(INVALID_HANDLE_VALUE, nullptr));
}
