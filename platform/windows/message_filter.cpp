/*
 * Decides whether a queued message matches one retrieval call's filter. WM_QUIT always passes;
 * otherwise the number range is checked (0 and 0 meaning no limit), and then the window scope.
 */
#include "platform/windows/message_filter.h"

#include <algorithm>

namespace platform::windows {

bool MessageFilter::Accepts(HWND hwnd, UINT message) const {
    if (message == WM_QUIT) return true;
    // The range is inclusive: first 0x100 and last 0x109 admit both ends.
    if ((first != 0 || last != 0) && (message < first || message > last)) return false;
    switch (scope) {
        case Scope::AnyWindow:
            return true;
        case Scope::ThreadOnly:
            return hwnd == nullptr;
        case Scope::Windows:
            return std::find(windows.begin(), windows.end(), hwnd) != windows.end();
    }
    return false;
}

}  // namespace platform::windows
