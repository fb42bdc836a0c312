// What the simulated camera sees: a room-sized panorama marked every ten
// degrees, a test chart with colour bars and a grey ramp straight ahead, a
// clock whose hand turns once a minute beside it, and bearing labels along
// the horizon, seen from where the head points and as far as the lens
// zooms. Each picture also carries, fixed on screen, the pan, tilt, zoom and
// frame number it was taken with, so a picture describes itself.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct SceneView {
    double pan = 0;   // degrees, positive to the left
    double tilt = 0;  // degrees, positive up
    long zoom = 100;  // 100 = the widest view
    unsigned long long frame = 0;
    double seconds = 0;  // since the stream started: the clock hand
};

// The horizontal field of view at zoom 100, in degrees.
constexpr double kWidestView = 64.0;

// Renders into 32-bit pixels (0x00RRGGBB, the top row first, width pixels a
// row). Any size; the view's width spans the field of view.
void RenderCameraScene(const SceneView& view, std::uint32_t* pixels, int width, int height);

// The text written in the picture's top-left corner, e.g.
// "PAN -3 TILT 0 ZOOM 1.50X".
std::string SceneCaption(const SceneView& view);

}  // namespace sim
