// A 5 x 7 pixel font for the text the simulated camera writes into its
// pictures: digits, capital letters (small ones are drawn as capitals) and
// a little punctuation.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

// A 32-bit picture to draw into: pixels 0x00RRGGBB, the top row first.
struct PixelCanvas {
    std::uint32_t* pixels;
    int width;
    int height;
};

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Draws text with its top-left corner at (x, y), each font pixel a square of
// scale pixels, one font pixel between letters; clipped to the canvas.
// Characters the font lacks are left blank. Returns the width drawn.
int DrawText(const PixelCanvas& canvas, int x, int y, std::string_view text, int scale, std::uint32_t color);

// The width DrawText would take.
int TextWidth(std::string_view text, int scale);

}  // namespace sim
