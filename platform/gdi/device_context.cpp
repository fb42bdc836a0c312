// Device contexts of windows and the copying of bitmaps into them.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/gdi/window_picture_store.h"

namespace {

// Guards g_contexts and g_next_context, since contexts may be taken, used and given back on any
// thread.
std::mutex g_mutex;
std::unordered_map<HDC, HWND> g_contexts;
// Contexts are counter values cast to HDC and are only ever used as map keys; each GetDC takes the
// next value.
ULONG_PTR g_next_context = 0x1000;

HWND WindowOf(HDC hdc) {
    std::lock_guard lock(g_mutex);
    auto found = g_contexts.find(hdc);
    return found == g_contexts.end() ? nullptr : found->second;
}

struct Source {
    const BYTE* bits;
    LONG width;
    LONG height;
    bool top_down;

    // Bottom-up bitmaps store the last row first: with height 4, row 0 from the top is stored row
    // 3. Each row is width * 4 bytes with no padding.
    const BYTE* Row(LONG row_from_top) const {
        const LONG stored = top_down ? row_from_top : height - 1 - row_from_top;
        return bits + static_cast<size_t>(stored) * static_cast<size_t>(width) * 4;
    }
};

bool ReadSource(const void* lpBits, const BITMAPINFO* lpbmi, Source* source) {
    if (lpBits == nullptr || lpbmi == nullptr) return false;
    const BITMAPINFOHEADER& header = lpbmi->bmiHeader;
    // The most negative height is refused because its negation, used for top-down bitmaps, does
    // not fit in a LONG.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == LONG{-2147483647 - 1})
        return false;
    *source = {static_cast<const BYTE*>(lpBits), header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight,
               header.biHeight < 0};
    return true;
}

}  // namespace

HDC GetDC(HWND hWnd) {
    if (!IsWindow(hWnd)) return nullptr;
    std::lock_guard lock(g_mutex);
    HDC hdc = reinterpret_cast<HDC>(g_next_context++);
    g_contexts[hdc] = hWnd;
    return hdc;
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    std::lock_guard lock(g_mutex);
    auto found = g_contexts.find(hDC);
    // The window must match the one the context was taken for; otherwise the context stays
    // registered and 0 is returned.
    if (found == g_contexts.end() || found->second != hWnd) return 0;
    g_contexts.erase(found);
    return 1;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    const HWND hwnd = WindowOf(hdc);
    Source source{};
    if (hwnd == nullptr || iUsage != DIB_RGB_COLORS || rop != SRCCOPY || !ReadSource(lpBits, lpbmi, &source))
        return GDI_ERROR;
    // Comparing xSrc with width - SrcWidth never adds the two sizes; with width 10 and SrcWidth 4,
    // xSrc may be 0 to 6. An empty or out-of-range request draws nothing and returns 0, unlike a
    // bad context or bitmap, which returns GDI_ERROR.
    if (DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0 || xSrc < 0 || ySrc < 0 ||
        xSrc > source.width - SrcWidth || ySrc > source.height - SrcHeight)
        return 0;
    const RECT covered{xDest, yDest, xDest + DestWidth, yDest + DestHeight};
    const bool drawn = platform::gdi::DrawIntoWindow(hwnd, covered, [&](platform::gdi::WindowPicture& picture) {
        // Clipped to the picture, which has the size of the client area, so a destination partly
        // off an edge draws only its visible part.
        const LONG left = std::max<LONG>(xDest, 0), right = std::min<LONG>(covered.right, picture.width);
        const LONG top = std::max<LONG>(yDest, 0), bottom = std::min<LONG>(covered.bottom, picture.height);
        // Nothing visible across; returning here also keeps columns from being empty when
        // columns[0] is read below.
        if (left >= right) return;
        // Source columns of each destination column, worked out once.
        std::vector<LONG> columns(static_cast<size_t>(right - left));
        for (LONG x = left; x < right; ++x)
            columns[static_cast<size_t>(x - left)] =
                xSrc + static_cast<LONG>(static_cast<long long>(x - xDest) * SrcWidth / DestWidth);
        const bool same_width = SrcWidth == DestWidth;
        for (LONG y = top; y < bottom; ++y) {
            const LONG row = ySrc + static_cast<LONG>(static_cast<long long>(y - yDest) * SrcHeight / DestHeight);
            const BYTE* from = source.Row(row);
            BYTE* to = picture.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + left) * 4;
            // Equal widths make the source columns consecutive, so each row is copied in one
            // piece.
            if (same_width) {
                std::memcpy(to, from + static_cast<size_t>(columns[0]) * 4, columns.size() * 4);
                continue;
            }
            for (size_t i = 0; i < columns.size(); ++i) std::memcpy(to + i * 4, from + static_cast<size_t>(columns[i]) * 4, 4);
        }
    });
    // SrcHeight even when clipping left nothing visible; 0 only when the window was gone.
    return drawn ? SrcHeight : 0;
}
