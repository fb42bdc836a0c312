// Drawing into windows: a device context for a window, and device-
// independent bitmaps copied into it. A window's picture is kept by the
// platform (window_pictures.h) and shown by whichever front end displays the
// window. Any thread may draw; drawing never waits for the thread that owns
// the window.
#pragma once

#include "platform/types/wintypes.h"

struct HDC__;
using HDC = HDC__*;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int GDI_ERROR = -1;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: the first row is the top one
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// A context for drawing into the window's client area; null for a window
// that is gone. Give it back with ReleaseDC (1 when it was one, else 0).
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

// Copies (and scales, nearest pixel) the source rectangle of a 32-bit BI_RGB
// bitmap (bytes blue, green, red, unused per pixel) into the destination
// rectangle of the window, clipped to its client area. Only SRCCOPY and
// DIB_RGB_COLORS. Returns the number of source rows used, 0 when nothing
// was drawn, GDI_ERROR for a bad context or bitmap.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
