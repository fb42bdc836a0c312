#include "devhub/support/window_class.h"

bool RegisterLibraryWindowClass(const WNDCLASSW& wc) {
    WNDCLASSW existing{};
    if (GetClassInfoW(wc.hInstance, wc.lpszClassName, &existing)) {
        if (existing.lpfnWndProc == wc.lpfnWndProc) return true;
        // Without windows of the old class left, it can be replaced.
        UnregisterClassW(wc.lpszClassName, wc.hInstance);
    }
    if (RegisterClassW(&wc) != 0) return true;
    // Another thread may have registered it meanwhile; that is as good.
    return GetClassInfoW(wc.hInstance, wc.lpszClassName, &existing) && existing.lpfnWndProc == wc.lpfnWndProc;
}
