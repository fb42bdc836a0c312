// Where a window stands: its parent, its control ID among its siblings and
// the thread that owns it.
#include <unistd.h>

#include "platform/windows/window_table.h"

using platform::windows::Window;
using platform::windows::WithWindowLocked;

// A child reports its parent and a pop-up its owner. Any other window reports null, even if it has
// an owner.
HWND GetParent(HWND hWnd) {
    return WithWindowLocked(hWnd, HWND{nullptr}, [](Window& window) {
        if (window.style & WS_CHILD) return window.parent;
        return (window.style & WS_POPUP) ? window.owner : nullptr;
    });
}

// Only direct children are searched, in creation order, so the first child with a matching ID
// wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    return WithWindowLocked(hDlg, HWND{nullptr}, [nIDDlgItem](Window& dialog) -> HWND {
        for (HWND hwnd : dialog.children) {
            // The Locked lookup is used because WithWindowLocked already holds the non-recursive
            // WindowMutex.
            auto child = platform::windows::LookupWindowLocked(hwnd);
            if (child && child->id == nIDDlgItem) return hwnd;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    });
}

int GetDlgCtrlID(HWND hWnd) {
    return WithWindowLocked(hWnd, 0, [](Window& window) {
        // A window without WS_CHILD reports 0; a child's ID is cut to int.
        return (window.style & WS_CHILD) ? static_cast<int>(window.id) : 0;
    });
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId) {
    return WithWindowLocked(hWnd, DWORD{0}, [lpdwProcessId](Window& window) {
        // Every window in the table belongs to this process, so the process ID is getpid().
        if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
        return window.thread_id;
    });
}
