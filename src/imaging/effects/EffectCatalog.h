#pragma once

#include <iterator>

namespace vz {

// The names of one effect: its item in the Effects menu, its item in the Effect
// Browser's list, and the browser page's object name and title.
struct TEffectEntry {
    const char* MenuItem;
    const char* ListItem;
    const char* Page;
    const char* Title;
    // The Effects menu puts a separator after this effect.
    bool EndsGroup;
};

// The program's effects. An effect's number is its place here: the Effects menu
// item passes it to the Effect Browser, which opens on the page of that number.
inline constexpr TEffectEntry kEffectCatalog[] = {
    {"Brightness/Contrast", "Brightness & Contrast", "Contrast", "Brightness & Contrast (32 bit)",
     false},
    {"Color Transform", "Color Transform", "Color Transform", "Color Transform (32 bit)", false},
    {"Gamma Correction", "Gamma Correction", "Gamma", "Gamma Correction (32 bit)", false},
    {"Hue/Saturation", "Hue & Saturation", "HSL", "Hue, Saturation, Lightness (32 bit)", false},
    {"Red/Green/Blue", "Red, Green, Blue", "RGB", "Color Channels (32 bit)", false},
    {"Old Look - Sepia", "Old Look - Sepia", "Sepia", "Sepia (32 bit)", false},
    {"Glass Satin", "Glass Satin", "Tint", "Glass Satin (32 bit)", true},
    {"Antialiasing - Blur", "Antialiasing - Blur", "Blur", "Antialiasing (32 bit)", false},
    {"Despeckle - Remove Noise", "Despeckle - Remove Noise", "Despeckle", "Remove Noise (32 bit)",
     false},
    {"Sharpen", "Sharpen", "Sharpen", "Sharpen (32 bit)", true},
    {"Film Grain", "Film Grain", "Add Noise", "Film Grain (32 bit)", false},
    {"Double Vision", "Double Vision", "Glow", "Double Vision (32 bit)", false},
    {"Edge Detect", "Edge Detect", "Edge", "Edges (32 bit)", false},
    {"Emboss - Relief", "Emboss - Relief", "Emboss", "Emboss (32 bit)", false},
    {"Mosaic - Pixelate", "Mosaic - Pixelate", "Mosaic", "Mosaic (32 bit)", false},
    {"Vibrate", "Vibrate", "Vibrate", "Vibrate (32 bit)", true},
    {"Resize", "Resize", "Resize", "Resize (32 bit)", false},
    {"Rotate", "Rotate", "Rotate", "Rotate (32 bit)", false},
};

// Number of effects, numbered 0..kEffectCount - 1 in catalog order.
inline constexpr int kEffectCount = int(std::size(kEffectCatalog));

} // namespace vz
