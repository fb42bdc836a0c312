/*
 * Keeps each window's newest finished picture and the one before it, under a single mutex that
 * covers only the map and the pointer swaps. DrawIntoWindow takes a back picture under the lock,
 * lets the caller draw into it with the lock released, and then publishes it as the front while
 * the old front becomes the spare; GetWindowPicture hands out the front. Entries of destroyed
 * windows are erased at the next draw or look-up, not when the window goes.
 */
#include "platform/gdi/window_picture_store.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/windows/winuser.h"

namespace platform::gdi {
namespace {

struct Entry {
    std::shared_ptr<WindowPicture> front;  // what painters get
    std::shared_ptr<WindowPicture> spare;  // the one before, reused when nobody holds it
    ULONGLONG count = 0;
};

std::mutex g_mutex;
std::map<HWND, Entry> g_pictures;

// Under g_mutex.
void DropGoneWindows() {
    std::erase_if(g_pictures, [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace

std::shared_ptr<const WindowPicture> GetWindowPicture(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    DropGoneWindows();
    auto found = g_pictures.find(hwnd);
    return found == g_pictures.end() ? nullptr : found->second.front;
}

ULONGLONG WindowPictureCount(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    auto found = g_pictures.find(hwnd);
    return found == g_pictures.end() ? 0 : found->second.count;
}

size_t KeptWindowPictures() {
    std::lock_guard lock(g_mutex);
    DropGoneWindows();
    return g_pictures.size();
}

bool DrawIntoWindow(HWND hwnd, const RECT& covered, const std::function<void(WindowPicture&)>& draw) {
    RECT client{};
    if (!GetClientRect(hwnd, &client)) return false;
    std::shared_ptr<WindowPicture> back;
    std::shared_ptr<const WindowPicture> front;
    {
        std::lock_guard lock(g_mutex);
        DropGoneWindows();
        Entry& entry = g_pictures[hwnd];
        // A use count of 1 means only this entry holds the spare, so no painter can see it being
        // redrawn; otherwise it is left to its holders and a new picture is made.
        if (entry.spare && entry.spare.use_count() == 1) back = std::move(entry.spare);
        entry.spare.reset();
        front = entry.front;
    }
    if (!back) back = std::make_shared<WindowPicture>();
    const LONG width = client.right, height = client.bottom;
    const bool whole = covered.left <= 0 && covered.top <= 0 && covered.right >= width && covered.bottom >= height;
    back->width = width;
    back->height = height;
    back->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!whole) {
        // Parts the drawing leaves alone keep what was there.
        if (front && front->width == width && front->height == height)
            std::memcpy(back->pixels.data(), front->pixels.data(), back->pixels.size());
        else
            std::fill(back->pixels.begin(), back->pixels.end(), BYTE{0});
    }
    // Drawn with the lock released, so painters and drawers for other windows are not held up by
    // the drawing.
    draw(*back);
    std::lock_guard lock(g_mutex);
    // The window may have been destroyed while the picture was being drawn; its entry is dropped
    // and the picture is thrown away.
    if (!IsWindow(hwnd)) {
        g_pictures.erase(hwnd);
        return false;
    }
    Entry& entry = g_pictures[hwnd];
    back->serial = ++entry.count;
    entry.spare = std::move(entry.front);
    entry.front = std::move(back);
    return true;
}

}  // namespace platform::gdi
