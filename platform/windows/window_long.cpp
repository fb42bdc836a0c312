// GetWindowLongPtrW / SetWindowLongPtrW: the window's procedure, instance,
// control ID, user data, styles and extra bytes.
#include <cstring>

#include "platform/windows/window_table.h"

namespace platform::windows {
namespace {

// The slot an index names, or null (ERROR_INVALID_INDEX) for a bad index.
// Extra bytes are reached by byte offset, as the class reserved them.
BYTE* ExtraSlot(Window& window, int index) {
    // The whole LONG_PTR must fit inside the extra bytes. With an 8-byte LONG_PTR and 12 extra
    // bytes, indexes 0 to 4 pass and 5 fails.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return window.extra.data() + index;
}

// A bad index reads as 0 with ERROR_INVALID_INDEX set. A stored zero also reads as 0, so only the
// last error tells the two apart.
LONG_PTR ReadLong(Window& window, int index) {
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window.proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window.instance);
        case GWLP_ID:
            return window.id;
        case GWLP_USERDATA:
            return window.user_data;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window.style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window.ex_style);
        default: {
            LONG_PTR value = 0;
            // memcpy is used because an offset need not be aligned to a LONG_PTR.
            if (BYTE* slot = ExtraSlot(window, index)) std::memcpy(&value, slot, sizeof value);
            return value;
        }
    }
}

// A bad extra-byte index writes nothing; ExtraSlot has already set the error.
void WriteLong(Window& window, int index, LONG_PTR value) {
    switch (index) {
        case GWLP_WNDPROC:
            window.proc = reinterpret_cast<WNDPROC>(value);
            return;
        case GWLP_HINSTANCE:
            window.instance = reinterpret_cast<HINSTANCE>(value);
            return;
        case GWLP_ID:
            window.id = value;
            return;
        case GWLP_USERDATA:
            window.user_data = value;
            return;
        case GWL_STYLE:
            // Only the low 32 bits of the value are kept.
            window.style = static_cast<DWORD>(value);
            return;
        case GWL_EXSTYLE:
            window.ex_style = static_cast<DWORD>(value);
            return;
        default:
            if (BYTE* slot = ExtraSlot(window, index)) std::memcpy(slot, &value, sizeof value);
    }
}

// This is the same range test as ExtraSlot, but it sets no error, so SetWindowLongPtrW can reject
// a bad index before reading or writing anything.
bool IsKnownIndex(const Window& window, int index) {
    switch (index) {
        case GWLP_WNDPROC:
        case GWLP_HINSTANCE:
        case GWLP_ID:
        case GWLP_USERDATA:
        case GWL_STYLE:
        case GWL_EXSTYLE:
            return true;
        default:
            return index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window.extra.size();
    }
}

}  // namespace
}  // namespace platform::windows

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    // An unknown window yields 0 with ERROR_INVALID_WINDOW_HANDLE.
    return platform::windows::WithWindowLocked(hWnd, LONG_PTR{0}, [nIndex](platform::windows::Window& window) {
        return platform::windows::ReadLong(window, nIndex);
    });
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return platform::windows::WithWindowLocked(hWnd, LONG_PTR{0}, [&](platform::windows::Window& window) {
        if (!platform::windows::IsKnownIndex(window, nIndex)) {
            SetLastError(ERROR_INVALID_INDEX);
            return LONG_PTR{0};
        }
        // The read and the write happen under one hold of the lock, so the returned value is
        // exactly what the write replaced.
        LONG_PTR previous = platform::windows::ReadLong(window, nIndex);
        platform::windows::WriteLong(window, nIndex, dwNewLong);
        return previous;
    });
}
