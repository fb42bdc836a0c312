// The drawing side of window pictures, for the platform's drawing calls.
#pragma once

#include <functional>

#include "platform/gdi/window_pictures.h"
#include "platform/windows/winuser.h"

namespace platform::gdi {

// Draws a new picture of the window: draw gets a picture the size of the
// client area holding the previous one (or black) outside covered, and the
// result becomes the newest once draw returns. False when the window is
// gone. Any thread; draws to one window from several threads each make a
// picture of their own.
bool DrawIntoWindow(HWND hwnd, const RECT& covered, const std::function<void(WindowPicture&)>& draw);

}  // namespace platform::gdi
