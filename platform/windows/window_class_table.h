// The process-wide table of window classes, matched by name ignoring case or
// by atom, and counted by the windows that use them.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/winuser.h"

namespace platform::windows {

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    WNDCLASSW info{};  // info.lpszClassName points into name
};

// The class named by name_or_atom, counting one more window of it; null with
// ERROR_CANNOT_FIND_WND_CLASS when there is no such class.
std::shared_ptr<WindowClass> UseWindowClass(LPCWSTR name_or_atom);
// One window of the class is gone.
void ReleaseWindowClass(const WindowClass& window_class);

}  // namespace platform::windows
