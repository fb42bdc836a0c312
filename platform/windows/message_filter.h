// Which messages one GetMessageW / PeekMessageW call looks at: the window
// filter (every window, thread messages only, or a window with its
// descendants) and the message number range.
#pragma once

#include <vector>

#include "platform/windows/winuser.h"

namespace platform::windows {

struct MessageFilter {
    enum class Scope { AnyWindow, ThreadOnly, Windows };
    Scope scope = Scope::AnyWindow;
    std::vector<HWND> windows;  // for Scope::Windows
    UINT first = 0;
    UINT last = 0;  // first == last == 0: every message

    bool Accepts(HWND hwnd, UINT message) const;
};

}  // namespace platform::windows
