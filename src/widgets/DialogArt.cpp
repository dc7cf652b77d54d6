#include "widgets/DialogArt.h"

#include "imaging/effects/PixelEffects.h"

#include <cmath>
#include <numbers>

namespace vz {

namespace {
constexpr TColor32 kEdgeGray = 0xFF808080;
constexpr TColor32 kOutside = 0x00FFFFFF;
} // namespace

TBitmap32 ColorDisc(int size) {
    TBitmap32 disc(size, size, kOutside);
    if (disc.Empty()) return disc;
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double distance = std::hypot(dx, dy);
            if (distance > radius) continue;
            if (distance > radius - 1) {
                disc.SetPixel(x, y, kEdgeGray);
                continue;
            }
            // Angle from "up", growing anticlockwise on screen (y grows downwards).
            double turn = std::atan2(-dx, -dy) / (2 * std::numbers::pi);
            if (turn < 0) turn += 1;
            // Full colour at the centre, paling slowly at first and to white at the rim.
            const double reach = distance / (radius - 1);
            const float lightness = static_cast<float>(0.5 + 0.5 * reach * reach);
            disc.SetPixel(x, y, HSLToRGB({static_cast<float>(turn), 1.0f, lightness}));
        }
    }
    return disc;
}

TBitmap32 HueStrip(int width) {
    TBitmap32 strip(width, 1);
    for (int x = 0; x < strip.Width(); ++x)
        strip.SetPixel(x, 0, HSLToRGB({static_cast<float>(x) / width, 1.0f, 0.5f}));
    return strip;
}

} // namespace vz
