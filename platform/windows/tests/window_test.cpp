// Window classes, creation and destruction, and the state a window keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/windows/tests/trace_window.h"
#include "platform/windows/winuser.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Logs every message like TraceWindowProc, but answers WM_CREATE with -1, which makes
// CreateWindowExW fail.
LRESULT RefuseCreateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Trace().Add({hwnd, message, wParam, GetCurrentThreadId()});
    return message == WM_CREATE ? -1 : DefWindowProcW(hwnd, message, wParam, lParam);
}

// A copy of the last CREATESTRUCTW seen in WM_CREATE. lParam points to it only during that call,
// so the struct is copied. Its pointer fields still point at the creator's data, such as the title
// string.
CREATESTRUCTW g_seen_create{};
LRESULT RememberCreateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) g_seen_create = *reinterpret_cast<CREATESTRUCTW*>(lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers a class with only a procedure, a name and cbWndExtra set. It returns the atom, or 0
// when registration fails.
ATOM RegisterProcClass(const WCHAR* name, WNDPROC proc, int extra_bytes = 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.cbWndExtra = extra_bytes;
    return RegisterClassW(&wc);
}

// Packs a control id into the HMENU argument. The tests below read it back as the child's id
// through GetWindowLongPtrW and GetDlgCtrlID.
HMENU MenuId(int id) { return reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)); }

TEST(WindowClassTest, NamesMatchIgnoringCase) {
    ATOM atom = RegisterProcClass(u"Sample Class", DefWindowProcW);
    ASSERT_NE(atom, 0);

    // Names compare without case, so "SAMPLE class" collides with "Sample Class" and fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterProcClass(u"SAMPLE class", DefWindowProcW), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"sample CLASS", &info));
    EXPECT_EQ(info.lpfnWndProc, &DefWindowProcW);

    // The atom, cast to the class-name pointer, creates a window just as the name does.
    HWND by_atom = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), u"", 0, 0, 0, 0, 0,
                                   nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(by_atom, nullptr);
    DestroyWindow(by_atom);
}

TEST(WindowClassTest, UnregisterOnlyWithoutWindows) {
    ASSERT_NE(RegisterProcClass(u"Busy", DefWindowProcW), 0);
    // Creating with the lowercase name finds the class registered as "Busy".
    HWND hwnd = CreateWindowExW(0, u"busy", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);

    // A class with a live window cannot be unregistered. After DestroyWindow it can be, and a
    // second attempt fails with ERROR_CLASS_DOES_NOT_EXIST.
    EXPECT_FALSE(UnregisterClassW(u"Busy", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(u"BUSY", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"Busy", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(WindowClassTest, UnknownClassCreatesNothing) {
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(WindowLifeTest, CreationSendsNcCreateThenCreateWithCreateStruct) {
    ASSERT_NE(RegisterProcClass(u"Remember", RememberCreateProc), 0);
    HWND parent = CreateTraceWindow();
    int param = 0;
    HWND hwnd = CreateWindowExW(0, u"Remember", u"Title", WS_CHILD, 1, 2, 3, 4, parent, MenuId(42), nullptr, &param);
    ASSERT_NE(hwnd, nullptr);

    // Only parent's own WM_NCCREATE and WM_CREATE are traced. The Remember window's procedure logs
    // nothing, and creating it sends nothing to parent's procedure.
    EXPECT_THAT(Trace().Calls(), ElementsAre(Pair(parent, WM_NCCREATE), Pair(parent, WM_CREATE)));
    // lpCreateParams carries the last CreateWindowExW argument, &param, unchanged. hMenu carries
    // id 42, and x and cy carry the 1 and 4 that were passed.
    EXPECT_EQ(g_seen_create.lpCreateParams, &param);
    EXPECT_EQ(g_seen_create.hMenu, MenuId(42));
    EXPECT_EQ(g_seen_create.hwndParent, parent);
    EXPECT_EQ(std::u16string(g_seen_create.lpszName), u"Title");
    EXPECT_EQ(g_seen_create.x, 1);
    EXPECT_EQ(g_seen_create.cy, 4);
    // Destroying parent takes the Remember child with it.
    DestroyWindow(parent);
}

TEST(WindowLifeTest, CreateAnswerMinusOneDestroysTheWindow) {
    ASSERT_NE(RegisterProcClass(u"Refuse", RefuseCreateProc), 0);
    HWND hwnd = CreateWindowExW(0, u"Refuse", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // CreateWindowExW returns null, yet the window existed long enough to get messages.
    EXPECT_EQ(hwnd, nullptr);

    auto calls = Trace().Calls();
    ASSERT_EQ(calls.size(), 4u);
    // The handle is never returned, so the first trace entry supplies it. The refused window still
    // receives WM_DESTROY and WM_NCDESTROY after WM_CREATE.
    HWND refused = calls[0].first;
    EXPECT_THAT(calls, ElementsAre(Pair(refused, WM_NCCREATE), Pair(refused, WM_CREATE), Pair(refused, WM_DESTROY),
                                   Pair(refused, WM_NCDESTROY)));
    EXPECT_FALSE(IsWindow(refused));
}

TEST(WindowLifeTest, ChildWindowNeedsParent) {
    RegisterTraceClass();
    // WS_CHILD without a parent fails with ERROR_TLW_WITH_WSCHILD.
    EXPECT_EQ(CreateWindowExW(0, kTraceClass, u"", WS_CHILD, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

// The parent hears WM_DESTROY while its children still exist (dialogs read
// their controls there) and WM_NCDESTROY after they are gone.
TEST(WindowLifeTest, DestroyWindowTellsTheParentBeforeAndAfterItsChildren) {
    HWND top = CreateTraceWindow();
    HWND first = CreateTraceWindow(top, 1);
    HWND grandchild = CreateTraceWindow(first, 3);
    HWND second = CreateTraceWindow(top, 2);
    // The entries logged so far come from creation. They are cut below so that only destruction
    // messages are compared.
    auto created = Trace().Calls().size();

    ASSERT_TRUE(DestroyWindow(top));

    auto calls = Trace().Calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(created));
    // Children are destroyed depth first in creation order. Each WM_DESTROY comes before its
    // children's messages, and each WM_NCDESTROY after them. So top is first and last, first
    // encloses grandchild, and second follows.
    EXPECT_THAT(calls, ElementsAre(Pair(top, WM_DESTROY), Pair(first, WM_DESTROY), Pair(grandchild, WM_DESTROY),
                                   Pair(grandchild, WM_NCDESTROY), Pair(first, WM_NCDESTROY),
                                   Pair(second, WM_DESTROY), Pair(second, WM_NCDESTROY), Pair(top, WM_NCDESTROY)));
    for (HWND hwnd : {top, first, grandchild, second}) EXPECT_FALSE(IsWindow(hwnd));
    // A second DestroyWindow on the same handle fails with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowLifeTest, DefaultProcedureClosesByDestroying) {
    HWND hwnd = CreateTraceWindow();
    // DefWindowProcW answers WM_CLOSE by destroying the window and returning 0.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // With a null window and an application message, DefWindowProcW returns 0.
    EXPECT_EQ(DefWindowProcW(nullptr, WM_USER, 1, 2), 0);
}

TEST(WindowLifeTest, HandlesAreNeverReused) {
    std::set<HWND> seen;
    // In 200 create-and-destroy rounds each handle must be new and never HWND_BROADCAST, so a
    // stale handle cannot come to name a newer window.
    for (int i = 0; i < 200; ++i) {
        HWND hwnd = CreateTraceWindow();
        ASSERT_NE(hwnd, nullptr);
        EXPECT_TRUE(seen.insert(hwnd).second);
        EXPECT_NE(hwnd, HWND_BROADCAST);
        DestroyWindow(hwnd);
    }
}

TEST(WindowLifeTest, LateMessageNeverReachesALaterWindow) {
    HWND old_window = CreateTraceWindow();
    ASSERT_TRUE(PostMessageW(old_window, WM_USER, 1, 0));
    ASSERT_TRUE(SetTimer(old_window, 1, USER_TIMER_MINIMUM, nullptr));
    // DestroyWindow drops old_window's queued WM_USER and its timer before new_window exists.
    DestroyWindow(old_window);
    HWND new_window = CreateTraceWindow();

    EXPECT_FALSE(PostMessageW(old_window, WM_USER, 2, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // No tick or posted message arrives within 50 ms and the queue is empty, so WM_USER never
    // reaches new_window's procedure.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT), WAIT_TIMEOUT);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(Trace().Of(WM_USER).empty());
    DestroyWindow(new_window);
}

// One GetWindowLongPtrW index and the value stored there in the loop below.
struct LongCase {
    int index;
    LONG_PTR value;
};

TEST(WindowLongTest, ValuesReadBackAndReturnThePreviousOne) {
    // Two LONG_PTRs of extra bytes make offsets 0 and sizeof(LONG_PTR) valid, next to the GWLP_
    // indexes.
    ASSERT_NE(RegisterProcClass(u"Extra", DefWindowProcW, 2 * sizeof(LONG_PTR)), 0);
    HWND parent = CreateTraceWindow();
    HWND hwnd = CreateWindowExW(0, u"Extra", u"", WS_CHILD, 0, 0, 0, 0, parent, MenuId(7), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_ID), 7);

    // Each case checks that SetWindowLongPtrW returns the value read just before it, and that the
    // new value reads back. Writing GWLP_ID also changes what GetDlgCtrlID reports, 99.
    const LongCase cases[] = {
        {GWLP_USERDATA, 0x12345678},
        {GWLP_ID, 99},
        {0, -5},
        {static_cast<int>(sizeof(LONG_PTR)), 77},
    };
    for (const auto& c : cases) {
        LONG_PTR before = GetWindowLongPtrW(hwnd, c.index);
        EXPECT_EQ(SetWindowLongPtrW(hwnd, c.index, c.value), before) << c.index;
        EXPECT_EQ(GetWindowLongPtrW(hwnd, c.index), c.value) << c.index;
    }
    EXPECT_EQ(GetDlgCtrlID(hwnd), 99);

    // Bad indexes: -100, far beyond at 1000, and sizeof(LONG_PTR)+1. A LONG_PTR at that last
    // offset would run one byte past the 2*sizeof(LONG_PTR) extra bytes. Each reads 0 with
    // ERROR_INVALID_INDEX.
    for (int bad : {-100, static_cast<int>(sizeof(LONG_PTR)) + 1, 1000}) {
        // Clearing the error first proves that each failed read set ERROR_INVALID_INDEX itself.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, bad), 0) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
    }
    DestroyWindow(parent);
}

TEST(WindowLongTest, ReplacedProcedureGetsTheMessages) {
    ASSERT_NE(RegisterProcClass(u"Plain", DefWindowProcW), 0);
    HWND hwnd = CreateWindowExW(0, u"Plain", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Replacing GWLP_WNDPROC returns the previous procedure, the class's DefWindowProcW.
    LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TraceWindowProc));
    EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&DefWindowProcW));

    SendMessageW(hwnd, WM_USER + 3, 0, 0);
    // Creation messages went to DefWindowProcW before the swap, so the sent message is the only
    // traced call.
    EXPECT_THAT(Trace().Calls(), ElementsAre(Pair(hwnd, WM_USER + 3)));
    DestroyWindow(hwnd);
}

TEST(WindowRelationsTest, ParentsAndControlIds) {
    HWND dialog = CreateTraceWindow();
    HWND button = CreateTraceWindow(dialog, 1001);
    HWND label = CreateTraceWindow(dialog, 1002);
    HWND popup = CreateTraceWindow(nullptr, 0, WS_POPUP);
    // WS_POPUP with dialog as the parent argument makes dialog its owner. The cases below expect
    // GetParent to report dialog and the id to be 0.
    HWND owned_popup = CreateWindowExW(0, kTraceClass, u"", WS_POPUP, 0, 0, 0, 0, dialog, nullptr, nullptr, nullptr);

    struct {
        HWND hwnd;
        HWND parent;
        int id;
    } const cases[] = {
        {dialog, nullptr, 0}, {button, dialog, 1001}, {label, dialog, 1002},
        {popup, nullptr, 0},  {owned_popup, dialog, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetParent(c.hwnd), c.parent);
        EXPECT_EQ(GetDlgCtrlID(c.hwnd), c.id);
    }
    // GetDlgItem finds dialog's child by control id. 1003 matches none, giving null.
    EXPECT_EQ(GetDlgItem(dialog, 1002), label);
    EXPECT_EQ(GetDlgItem(dialog, 1003), nullptr);
    DWORD pid = 0;
    // Returns the creating thread's id and writes the process id through pid.
    EXPECT_EQ(GetWindowThreadProcessId(button, &pid), GetCurrentThreadId());
    EXPECT_NE(pid, 0u);

    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(owned_popup));  // owned windows go with their owner
    // popup has no owner, so it survives dialog's destruction.
    EXPECT_TRUE(IsWindow(popup));
    DestroyWindow(popup);
}

TEST(WindowStateTest, EnableWindowReportsThePreviousDisabledState) {
    HWND hwnd = CreateTraceWindow();
    // Each step gives the argument, the expected return (TRUE if the window was disabled before)
    // and the state after. Only the second and fourth steps change the state.
    struct {
        BOOL enable;
        BOOL was_disabled;
        BOOL enabled_after;
    } const steps[] = {
        {TRUE, FALSE, TRUE}, {FALSE, FALSE, FALSE}, {FALSE, TRUE, FALSE}, {TRUE, TRUE, TRUE},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(EnableWindow(hwnd, step.enable), step.was_disabled);
        EXPECT_EQ(IsWindowEnabled(hwnd), step.enabled_after);
    }
    // WM_ENABLE only for the two real changes.
    auto enables = Trace().Of(WM_ENABLE);
    ASSERT_EQ(enables.size(), 2u);
    // The first change disabled the window, so wParam is FALSE. The second enabled it.
    EXPECT_EQ(enables[0].wParam, WPARAM{FALSE});
    EXPECT_EQ(enables[1].wParam, WPARAM{TRUE});
    DestroyWindow(hwnd);
}

TEST(WindowStateTest, VisibleOnlyWithVisibleAncestors) {
    HWND top = CreateTraceWindow(nullptr, 0, WS_VISIBLE);
    HWND child = CreateTraceWindow(top, 5, WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(child));

    // ShowWindow returns the previous visibility: TRUE when hiding the visible top, FALSE when
    // showing it again. child keeps its own WS_VISIBLE and is reported visible again once top is
    // shown.
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    // Two WM_SHOWWINDOW, one for each state change of top.
    EXPECT_EQ(Trace().Of(WM_SHOWWINDOW).size(), 2u);
    DestroyWindow(top);
}

TEST(WindowStateTest, TextIsKeptAndCutToTheBuffer) {
    RegisterTraceClass();
    HWND hwnd = CreateWindowExW(0, kTraceClass, u"Start", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    WCHAR buffer[8];
    // The result counts the characters copied, without the terminator.
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 8), 5);
    EXPECT_EQ(std::u16string(buffer), u"Start");

    ASSERT_TRUE(SetWindowTextW(hwnd, u"A longer text"));
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 13);
    // An 8-character buffer takes 7 characters plus the terminator: "A longe".
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 8), 7);
    EXPECT_EQ(std::u16string(buffer), u"A longe");
    // A zero-sized buffer receives nothing and yields 0.
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 0), 0);
    DestroyWindow(hwnd);
    // After destruction, the length reads 0 and sets ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
