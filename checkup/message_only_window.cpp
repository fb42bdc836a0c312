/*
 * Creates a message-only window for a helper. It registers the class only when none of that name
 * exists, and stores the owner where the window procedure reads it back.
 */
#include "checkup/message_only_window.h"

HWND CreateMessageOnlyWindow(LPCWSTR pszClassName, WNDPROC pfnWindowProc, void* pOwner) {
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, pszClassName, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = pfnWindowProc;
        wc.lpszClassName = pszClassName;
        RegisterClassW(&wc);
    }
    const HWND hwnd = CreateWindowExW(0, pszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (hwnd != nullptr) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner));
    return hwnd;
}
