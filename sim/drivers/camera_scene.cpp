/*
 * Draws the simulated camera's picture in software. RenderCameraScene turns the view's zoom into
 * pixels per degree and asks Lay for a column table and a row table. The tables record which
 * panorama tile, grid line and chart part each pixel falls in, and every pixel is filled from the
 * two tables. The clock, the bearing labels and the caption and frame bands are then painted on
 * top in that order, so the text bands cover whatever lies beneath them. Disc is the only shape
 * primitive: Line stamps discs along a segment, and DrawClock uses both.
 */
#include "sim/drivers/camera_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "sim/drivers/bitmap_font.h"

namespace sim {
namespace {

// Tiles are 10 degrees wide. Because Lay uses floor, a pixel at -3 degrees lies in tile -1 and one
// at 7 degrees in tile 0.
constexpr double kTile = 10.0;  // degrees between the panorama's marks
// The chart spans -16..16 degrees across and -9..9 degrees up and down around bearing 0, tilt 0.
constexpr double kChartHalfWidth = 16.0, kChartHalfHeight = 9.0;
// The clock is centred 24 degrees to the left of the chart, since column angles grow to the right,
// and is 6 degrees in radius.
constexpr double kClockBearing = -24.0, kClockRadius = 6.0;
// The eight bar colours, indexed by the column part index from Lay.
constexpr std::uint32_t kBars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x101010};
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrid = 0x303840;

// Clamps each channel to 0..255 before packing it as 0x00RRGGBB, so callers may pass sums that
// overflow a channel.
std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16) |
           (static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

// The panorama's colour of the tile (column, row): sky above the horizon,
// floor below, each tile a little different so a move is plain to see.
std::uint32_t TileColour(long column, long row) {
    // The second modulo keeps shade in 0..40 for negative tiles too. For column -1, row 0: -37 % 5
    // is -2, and (-2 + 5) % 5 is 3, giving shade 30.
    const int shade = static_cast<int>(((column * 37 + row * 11) % 5 + 5) % 5) * 10;
    const int checker = ((column + row) & 1) ? 18 : 0;
    if (row >= 0) return Rgb(90 + shade, 140 + shade / 2 + checker, 200 - checker);
    return Rgb(120 + checker + shade, 100 + shade / 2, 70);
}

// Where the chart is, per column or row: -1 outside it, else a part index.
struct Layout {
    std::vector<long> tile;     // panorama tile index
    std::vector<bool> line;     // a tile border falls on this pixel
    std::vector<int> chart;     // columns: colour bar 0..7; rows: 0 bars, 1 ramp; -1 outside
    std::vector<int> ramp;      // columns: grey level inside the chart
};

// Builds one axis's table from the angle at pixel 0 and the angle step per pixel. previous is
// seeded with pixel 0's own tile, so pixel 0 is never a line and each later first pixel of a new
// tile is. Pixels strictly inside the chart's half-extent get a part index. Columns split the
// width into 8 bars plus a grey level from 0 to 254. Rows put the bars in the upper 70 percent and
// the ramp in the lower 30 percent, because across runs from bottom to top.
Layout Lay(int count, double first, double step, bool columns) {
    Layout layout{std::vector<long>(count), std::vector<bool>(count), std::vector<int>(count, -1),
                  std::vector<int>(columns ? count : 0)};
    long previous = std::lround(std::floor(first / kTile));
    for (int i = 0; i < count; ++i) {
        const double degrees = first + step * i;
        const long tile = static_cast<long>(std::floor(degrees / kTile));
        layout.tile[i] = tile;
        layout.line[i] = tile != previous;
        previous = tile;
        const double half = columns ? kChartHalfWidth : kChartHalfHeight;
        if (std::abs(degrees) >= half) continue;
        const double across = (degrees + half) / (2 * half);  // 0..1, left to right or bottom to top
        if (columns) {
            // min(7, ...) guards the last bar. Example: a column at +4 degrees gives across
            // (4+16)/32 = 0.625, which is bar 5 and grey 159.
            layout.chart[i] = std::min(7, static_cast<int>(across * 8));
            layout.ramp[i] = static_cast<int>(across * 255);
        } else {
            layout.chart[i] = across > 0.3 ? 0 : 1;
        }
    }
    return layout;
}

// Fills the disc one row of pixels at a time, clipped to the canvas. Each row's half-width comes
// from the circle equation, and max(0.0, ...) keeps sqrt defined on the top and bottom rows.
void Disc(const PixelCanvas& canvas, double cx, double cy, double radius, std::uint32_t colour) {
    const int top = std::max(0, static_cast<int>(cy - radius)), bottom = std::min(canvas.height, static_cast<int>(cy + radius) + 1);
    for (int y = top; y < bottom; ++y) {
        const double dy = y - cy;
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        const int left = std::max(0, static_cast<int>(cx - half)), right = std::min(canvas.width, static_cast<int>(cx + half) + 1);
        if (left < right) std::fill(canvas.pixels + static_cast<size_t>(y) * canvas.width + left, canvas.pixels + static_cast<size_t>(y) * canvas.width + right, colour);
    }
}

// Stamps steps+1 discs, at least two at the ends and about one per pixel of length, so thickness
// acts as the stroke's diameter.
void Line(const PixelCanvas& canvas, double x0, double y0, double x1, double y1, double thickness, std::uint32_t colour) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Disc(canvas, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, colour);
    }
}

// Returns early when the clock lies wholly off the canvas. A black disc under a slightly smaller
// white one forms the rim, and the ticks run from 78 to 90 percent of the radius. Angles are
// measured clockwise from twelve o'clock, with sin for x and -cos for y. The hand turns 6 degrees
// a second, so at 15 seconds it points right.
void DrawClock(const PixelCanvas& canvas, double cx, double cy, double radius, double seconds) {
    if (cx + radius < 0 || cx - radius > canvas.width || cy + radius < 0 || cy - radius > canvas.height) return;
    Disc(canvas, cx, cy, radius, kBlack);
    Disc(canvas, cx, cy, radius * 0.93, kWhite);
    for (int mark = 0; mark < 12; ++mark) {
        const double angle = mark * std::numbers::pi / 6;
        Line(canvas, cx + std::sin(angle) * radius * 0.78, cy - std::cos(angle) * radius * 0.78,
             cx + std::sin(angle) * radius * 0.9, cy - std::cos(angle) * radius * 0.9, std::max(1.0, radius / 25), kBlack);
    }
    const double hand = std::fmod(seconds, 60.0) * std::numbers::pi / 30;
    Line(canvas, cx, cy, cx + std::sin(hand) * radius * 0.85, cy - std::cos(hand) * radius * 0.85,
         std::max(2.0, radius / 15), 0xD01010);
}

// Labels every 30 degrees from -180 to 180 except 0, placed 3 degrees above the chart's top edge
// and moved with pan and tilt like the panorama. The text scale is pixels per degree divided by 4,
// clamped to 1..6; for example, 640 pixels wide at zoom 100 gives 10 pixels per degree and scale
// 2.
void DrawBearings(const PixelCanvas& canvas, const SceneView& view, double pixels_per_degree, double centre_x, double centre_y) {
    const int scale = std::clamp(static_cast<int>(pixels_per_degree / 4), 1, 6);
    for (int bearing = -180; bearing <= 180; bearing += 30) {
        if (bearing == 0) continue;  // the chart is there
        const double x = centre_x + (bearing + view.pan) * pixels_per_degree;
        const double y = centre_y - (kChartHalfHeight + 3 - view.tilt) * pixels_per_degree;
        const std::string label = std::to_string(bearing);
        DrawText(canvas, static_cast<int>(x) - TextWidth(label, scale) / 2, static_cast<int>(y), label, scale, kWhite);
    }
}

// Black bands the width of each text plus 4 scale units sit behind the caption at the top left and
// the frame counter at the bottom left. The text scale is one per 320 pixels of width, at least 1.
void DrawOverlay(const PixelCanvas& canvas, const SceneView& view) {
    const int scale = std::max(1, canvas.width / 320);
    const std::string caption = SceneCaption(view);
    char footer[64];
    std::snprintf(footer, sizeof footer, "FRAME %llu", view.frame);
    const int band = (kGlyphHeight + 4) * scale;
    for (int y = 0; y < std::min(band, canvas.height); ++y)
        std::fill(canvas.pixels + static_cast<size_t>(y) * canvas.width,
                  canvas.pixels + static_cast<size_t>(y) * canvas.width + std::min(canvas.width, TextWidth(caption, scale) + 4 * scale), kBlack);
    DrawText(canvas, 2 * scale, 2 * scale, caption, scale, kWhite);
    const int footer_y = canvas.height - band;
    for (int y = std::max(0, footer_y); y < canvas.height; ++y)
        std::fill(canvas.pixels + static_cast<size_t>(y) * canvas.width,
                  canvas.pixels + static_cast<size_t>(y) * canvas.width + std::min(canvas.width, TextWidth(footer, scale) + 4 * scale), kBlack);
    DrawText(canvas, 2 * scale, footer_y + 2 * scale, footer, scale, kWhite);
}

}  // namespace

// Zoom is held in hundredths and printed as a whole part and a two-digit fraction, so 150 becomes
// 1.50X and 1234 becomes 12.34X. Pan and tilt are rounded to whole degrees.
std::string SceneCaption(const SceneView& view) {
    char caption[80];
    std::snprintf(caption, sizeof caption, "PAN %ld TILT %ld ZOOM %ld.%02ldX", std::lround(view.pan),
                  std::lround(view.tilt), view.zoom / 100, view.zoom % 100);
    return caption;
}

void RenderCameraScene(const SceneView& view, std::uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    // The width covers kWidestView degrees at zoom 100 and shrinks in proportion as zoom grows; a
    // zoom below 1 counts as 1. Example: 640 wide at zoom 200 gives 640/64*200/100 = 20 pixels per
    // degree.
    const double pixels_per_degree = width / kWidestView * std::max(1L, view.zoom) / 100.0;
    // On even sizes the centre falls between two pixels; 640 wide gives 319.5.
    const double centre_x = (width - 1) / 2.0, centre_y = (height - 1) / 2.0;
    // The maker's heads turn left for a positive pan: the bearing in view
    // is the pan's opposite.
    const double facing = -view.pan;
    const Layout columns = Lay(width, facing - centre_x / pixels_per_degree, 1 / pixels_per_degree, true);
    // Row 0 is the top, so its angle is the tilt plus half the height in degrees, and each row
    // steps down. Rows at or above 0 degrees therefore fall in tiles whose row is 0 or more, and
    // these get the sky colours.
    const Layout rows = Lay(height, view.tilt + centre_y / pixels_per_degree, -1 / pixels_per_degree, false);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<size_t>(y) * width;
        const int chart_row = rows.chart[y];
        for (int x = 0; x < width; ++x) {
            const int bar = columns.chart[x];
            // Chart pixels take priority over grid lines, and grid lines over tile colours.
            if (bar >= 0 && chart_row >= 0) {
                const int grey = columns.ramp[x];
                row[x] = chart_row == 0 ? kBars[bar] : Rgb(grey, grey, grey);
            } else if (rows.line[y] || columns.line[x]) {
                row[x] = kGrid;
            } else {
                row[x] = TileColour(columns.tile[x], rows.tile[y]);
            }
        }
    }
    const PixelCanvas canvas{pixels, width, height};
    // The clock sits at elevation 0, so tilting up moves it down the picture by tilt times pixels
    // per degree.
    DrawClock(canvas, centre_x + (kClockBearing - facing) * pixels_per_degree, centre_y + view.tilt * pixels_per_degree,
              kClockRadius * pixels_per_degree, view.seconds);
    DrawBearings(canvas, view, pixels_per_degree, centre_x, centre_y);
    DrawOverlay(canvas, view);
}

}  // namespace sim
