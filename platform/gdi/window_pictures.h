// What has been drawn into windows: the platform keeps each window's newest
// picture so that a front end can show it when it paints. A drawing thread
// hands over a finished picture by swapping a pointer, and a painting
// thread takes the newest one the same way; neither waits for the other.
#pragma once

#include <memory>
#include <vector>

#include "platform/types/wintypes.h"

namespace platform::gdi {

// A window's client area as last drawn: 32-bit pixels (blue, green, red,
// unused), the top row first, width * 4 bytes a row. Never changed once
// handed out.
struct WindowPicture {
    LONG width = 0;
    LONG height = 0;
    std::vector<BYTE> pixels;
    ULONGLONG serial = 0;  // how many pictures the window had, this one included
};

// The newest picture of the window, or null when nothing was drawn into it
// (or it is gone). Any thread.
std::shared_ptr<const WindowPicture> GetWindowPicture(HWND hwnd);
// How many pictures were drawn into the window so far (0 for none).
ULONGLONG WindowPictureCount(HWND hwnd);
// Windows whose pictures are kept; pictures of destroyed windows are
// dropped at the next drawing or look-up. For tests of leaks.
size_t KeptWindowPictures();

}  // namespace platform::gdi
