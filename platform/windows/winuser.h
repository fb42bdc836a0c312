// Windows and messages: window classes, windows with user data, one message
// queue per thread, registered messages, broadcast, timers and the calls that
// pump messages. Windows belong to the thread that creates them; their
// procedures run only on that thread (SendMessageW from another thread is
// handed over and waits). Window handles are never reused within a process,
// and a window's timers and queued messages die with it.
#pragma once

#include "platform/sync/synch.h"  // the WAIT_* results of MsgWaitForMultipleObjects
#include "platform/types/wintypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    void* hCursor;
    void* hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Passed as lParam of WM_CREATE / WM_NCCREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFF));
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));
// The desktop, owner of what has no other owner (a property frame, say). A
// fixed handle; no messages reach it.
inline HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010)); }

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// RegisterWindowMessageW hands out numbers in 0xC000..0xFFFF.
constexpr UINT REGISTERED_MESSAGE_FIRST = 0xC000;
constexpr UINT REGISTERED_MESSAGE_LAST = 0xFFFF;

// WM_COMMAND notification codes and system commands.
constexpr WORD BN_CLICKED = 0;
constexpr UINT SC_CLOSE = 0xF060;

// Window styles used by the code.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }

// Classes are process-wide and matched by name ignoring case. Registering a
// name twice fails with ERROR_CLASS_ALREADY_EXISTS (GetLastError).
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
// Failures of window creation and window calls.
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);

// Creates a window of a registered class on the calling thread. hMenu is the
// control ID for child windows (WS_CHILD, which needs a parent). A parent
// without WS_CHILD makes the new window an owned top-level window, and
// HWND_MESSAGE a message-only window that broadcasts do not reach. lpClassName
// may also be the class atom. WM_NCCREATE and WM_CREATE are sent before it
// returns; a WM_CREATE answer of -1 destroys the window and returns null.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Destroys owned windows, sends WM_DESTROY, destroys the children, then
// sends WM_NCDESTROY; kills the window's timers, drops its queued messages and
// answers 0 to messages sent to it that wait in its queue. Only on the owner
// thread (ERROR_ACCESS_DENIED elsewhere). Windows still alive when their
// thread ends are removed without calls to their procedures.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// WM_NCCREATE -> TRUE, WM_CLOSE -> DestroyWindow, WM_SETTEXT / WM_GETTEXT
// store and read the window text; everything else 0.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// GWLP_* / GWL_* indices, or a byte offset into the class's cbWndExtra bytes.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId);
// Returns TRUE if the window was disabled; sends WM_ENABLE when the state
// changes.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
// Returns TRUE if the window was visible before; sends WM_SHOWWINDOW when the
// state changes. SW_HIDE hides, every other command shows.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// TRUE only when the window and all its ancestors are visible.
BOOL IsWindowVisible(HWND hWnd);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
DWORD GetWindowStyle(HWND hWnd);

// Geometry. Windows have no frame here: a window's client area is all of it.
// A child's position is in its parent's client coordinates, a top-level
// window's on the screen. MoveWindow sends WM_MOVE and WM_SIZE when they
// change (lParam: the new position or size, low word x or width).
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// {0, 0, width, height}.
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
// The window's rectangle on the screen.
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);

// Same name (ignoring case) gives the same number within the process.
UINT RegisterWindowMessageW(LPCWSTR lpString);

// Thread-safe. HWND_BROADCAST posts to every top-level window of the process.
// Fails with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
// A null hWnd posts a thread message to the calling thread.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID when the thread has no message queue
// (yet): a thread gets one the first time it uses a message call.
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure directly on its own thread; from another thread
// the call is queued to the owner, which serves it while it pumps or waits
// for messages, and the caller waits for the answer (serving messages sent
// to itself meanwhile). 0 when the window is gone or is destroyed, or its
// thread ends, before the message is served.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// Retrieval follows the platform's order: sent messages, posted messages,
// then WM_QUIT, then WM_TIMER (timers are generated when due and never queue
// twice). GetMessageW returns 0 for WM_QUIT, -1 on error.
// Filters: hWnd null = every message of the thread, (HWND)-1 = thread
// messages only, a window = that window and its descendants; a range of
// 0..0 = every message. WM_QUIT passes every filter.
BOOL GetMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
BOOL WaitMessage();

// Timers belong to a window (or to the thread when hWnd is null) and fire on
// its thread as WM_TIMER (wParam = ID, lParam = the TIMERPROC, which
// DispatchMessageW calls instead of the window procedure). Setting an existing
// ID replaces it. Intervals below USER_TIMER_MINIMUM are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Waits for objects or for input in the calling thread's queue: returns
// WAIT_OBJECT_0 + nCount when a posted message, WM_QUIT (QS_POSTMESSAGE or
// QS_ALLPOSTMESSAGE) or a due timer (QS_TIMER) waits in the queue. Messages
// sent from other threads are served during the wait. With fWaitAll the
// objects must all be signalled, and input still ends the wait.
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_ALLINPUT = 0x04FF;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

// A small number, stable for the thread's life, never 0 and never reused.
DWORD GetCurrentThreadId();
DWORD GetTickCount();

// The process's user objects (GR_USEROBJECTS): its windows and its timers,
// so that a test can count what is left behind. The current process only;
// GDI objects (GR_GDIOBJECTS) are not kept and count 0.
constexpr DWORD GR_GDIOBJECTS = 0;
constexpr DWORD GR_USEROBJECTS = 1;
DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags);
ULONGLONG GetTickCount64();
