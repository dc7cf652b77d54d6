#pragma once

#include "settings/SettingsTable.h"

#include <string>

namespace vz {

// Zoom indices of the view: kAutoZoom (-1) fits the picture, 2..30 pick a percentage
// from the zoom table, 20 is the picture's own size.
constexpr int kZoomActualSize = 20;
constexpr int kZoomMin = 2;
constexpr int kZoomMax = 30;

struct TViewSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TViewSize&) const = default;
};

struct TViewRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TViewRect&) const = default;
};

// Percentage of a zoom index: below 1 counts as 1, below 10 gives index - 1, else
// 10^(index/10) rounded half-to-even and, except for 10 and 11, cut to a multiple of 5.
int ZoomPercent(int index);

// "Auto Zoom" for -1, else the percentage followed by "%".
std::string ZoomLabel(int zoom);

// Zoom In and Zoom Out: Auto Zoom first becomes 100 %, then one step, kept in 2..30.
int ZoomInIndex(int zoom);
int ZoomOutIndex(int zoom);

// Size at which a width x height picture is shown in a view of the given size at
// `zoom`. Auto Zoom fits the picture into the view without ever enlarging it.
TViewSize DisplayedSize(int width, int height, int zoom, int viewWidth, int viewHeight);

// Document pixels per view pixel for a picture `width` wide shown `displayedWidth` wide.
double DisplayScale(int width, int displayedWidth);

// Top-left corner that centres a w x h picture in the viewport (division truncating
// toward zero, so a picture larger than the view starts left of / above it).
void CenteredPosition(const TViewRect& viewport, int w, int h, int& x, int& y);

// Document column or row under a view coordinate `offset` pixels from the image's
// left or top edge, rounded half-to-even.
long long DocumentIndexAt(double offset, double scale);

} // namespace vz
