/*
 * Creates one hidden window per object on the constructing thread and stores the callback pointer
 * in the window's user data, where the shared window procedure reads it for every message. The
 * destructor clears that pointer before destroying the window, and Post checks the window still
 * exists before posting.
 */
#include "devhub/support/registered_message_wnd.h"

#include "devhub/support/window_class.h"
#include "platform/loader/loader.h"
#include "platform/windows/winuser.h"

namespace {
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// The platform convention for a system-colour brush is the colour index + 1.
constexpr ULONG_PTR COLOR_BTNFACE = 15;

void RegisterCallbackClass(HINSTANCE hInstance, WNDPROC pfnWndProc) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = hInstance;
    // COLOR_BTNFACE + 1 = 16, the brush value of the button-face colour.
    wc.hbrBackground = reinterpret_cast<void*>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kRegisteredMessageWndClassName;
    RegisterLibraryWindowClass(wc);
}
}  // namespace

CRegisteredMessageWnd::CRegisteredMessageWnd(IRegisteredMessageCallback* pCallback) : m_pCallback(pCallback) {
    if (!pCallback) return;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    RegisterCallbackClass(hInstance, &CRegisteredMessageWnd::WindowProc);
    m_hWnd = CreateWindowExW(0, kRegisteredMessageWndClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, hInstance,
                             nullptr);
    // Stored only after creation, so messages sent while the window is being created reach no
    // callback.
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCallback));
}

CRegisteredMessageWnd::~CRegisteredMessageWnd() {
    if (!m_hWnd) return;
    // Forgotten first: a window that outlives this object (destroyed from a
    // thread that does not own it) must call nobody.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
}

BOOL CRegisteredMessageWnd::Post(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd || !IsWindow(m_hWnd)) return FALSE;
    return PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CRegisteredMessageWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* pCallback = reinterpret_cast<IRegisteredMessageCallback*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pCallback) pCallback->OnRegisteredMessage(uMsg, wParam, lParam);
    // Default handling follows every message, so the callback's result never reaches the platform.
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
