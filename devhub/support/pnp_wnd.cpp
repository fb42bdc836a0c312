/*
 * Runs one hidden window whose procedure finds its CPnPWnd through the window's user data and
 * forwards device, power and reserved messages to the virtual handlers. The owner pointer travels
 * in the creation parameters and is stored during WM_CREATE. Destroy and WM_NCDESTROY both clear
 * it, so no message reaches an owner after its window is gone.
 */
#include "devhub/support/pnp_wnd.h"

#include "devhub/support/window_class.h"
#include "platform/windows/winuser.h"

namespace {
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The private message of PostReservedMessage.
constexpr UINT kReservedMessage = WM_APP + 0x17;

bool EnsureClassRegistered(HINSTANCE hInstance, WNDPROC pfnWndProc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = kPnPWndClassName;
    return RegisterLibraryWindowClass(wc);
}
}  // namespace

CPnPWnd::~CPnPWnd() = default;

BOOL CPnPWnd::Create(HINSTANCE hInstance) {
    if (m_hWnd) return TRUE;
    // m_hWnd is set from WindowProc during WM_CREATE, so the return value of CreateWindowExW is
    // not needed.
    if (!EnsureClassRegistered(hInstance, &CPnPWnd::WindowProc)) return FALSE;
    CreateWindowExW(0, kPnPWndClassName, kPnPWndClassName, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                    hInstance, this);
    return m_hWnd != nullptr;
}

BOOL CPnPWnd::Destroy() {
    if (!m_hWnd) return TRUE;
    const HWND hWnd = m_hWnd;
    // Cleared before DestroyWindow so that WM_DESTROY and WM_NCDESTROY find no owner and go
    // straight to DefWindowProcW.
    m_hWnd = nullptr;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    return DestroyWindow(hWnd);
}

// TRUE grants query events such as a removal request; a derived class returns BROADCAST_QUERY_DENY
// to refuse.
LRESULT CPnPWnd::OnDeviceChange(UINT, WPARAM, LPARAM) { return TRUE; }
LRESULT CPnPWnd::OnPowerBroadcast(UINT, WPARAM, LPARAM) { return TRUE; }
LRESULT CPnPWnd::OnReservedMessage(UINT, WPARAM, LPARAM) { return TRUE; }
void CPnPWnd::OnReserved() {}

BOOL CPnPWnd::PostReservedMessage(WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr && PostMessageW(m_hWnd, kReservedMessage, wParam, lParam);
}

LRESULT CPnPWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_CREATE) {
        auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* pOwner = static_cast<CPnPWnd*>(pCreate->lpCreateParams);
        // The handle is known here already, so handlers may use it at once.
        pOwner->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner));
    }
    auto* pOwner = reinterpret_cast<CPnPWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    // Messages sent before WM_CREATE, such as WM_NCCREATE, arrive without an owner and get default
    // handling.
    if (!pOwner) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        // The window went away without Destroy() (end of session): forget it
        // so the owner never uses a dead handle.
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        if (pOwner->m_hWnd == hWnd) pOwner->m_hWnd = nullptr;
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    return pOwner->Dispatch(uMsg, wParam, lParam);
}

LRESULT CPnPWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_ENDSESSION:
        // Only when the session really ends; the WM_NCDESTROY branch above then clears m_hWnd.
        if (wParam == static_cast<WPARAM>(TRUE)) DestroyWindow(m_hWnd);
        return 0;
    case WM_DESTROY:
        // Answered without PostQuitMessage, so the thread's message loop keeps running.
        return 0;
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(uMsg, wParam, lParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(uMsg, wParam, lParam);
    case kReservedMessage:
        return OnReservedMessage(uMsg, wParam, lParam);
    default:
        return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
    }
}
