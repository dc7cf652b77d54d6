#include "app/view/ViewGeometry.h"

#include "imaging/core/PixelMath.h"

#include <algorithm>
#include <cmath>

namespace vz {

int ZoomPercent(int index) {
    if (index < 1) index = 1;
    if (index < 10) return index - 1;
    if (index == kZoomActualSize) return 100;
    // e^(index * ln(10) / 10) with the constant the zoom table was made with.
    long long p = RoundHalfEven(std::exp(index * 0.230258509299404));
    if (index == 10 || index == 11) return int(p);
    return int(p / 5 * 5);
}

std::string ZoomLabel(int zoom) {
    if (zoom == kAutoZoom) return "Auto Zoom";
    return std::to_string(ZoomPercent(zoom)) + "%";
}

int ZoomInIndex(int zoom) {
    if (zoom == kAutoZoom) zoom = kZoomActualSize;
    return std::min(zoom + 1, kZoomMax);
}

int ZoomOutIndex(int zoom) {
    if (zoom == kAutoZoom) zoom = kZoomActualSize;
    return std::max(zoom - 1, kZoomMin);
}

namespace {

TViewSize ExactDisplayedSize(int width, int height, int zoom, int viewWidth, int viewHeight) {
    if (zoom == kAutoZoom) {
        if (width <= viewWidth && height <= viewHeight) return {width, height};
        double rx = double(viewWidth) / width;
        double ry = double(viewHeight) / height;
        if (rx >= ry) return {int(RoundHalfEven(width * ry)), viewHeight};
        return {viewWidth, int(RoundHalfEven(height * rx))};
    }
    if (zoom == kZoomActualSize) return {width, height};
    double p = ZoomPercent(zoom);
    return {int(std::trunc(p * (width / 100.0))), int(std::trunc(p * (height / 100.0)))};
}

} // namespace

TViewSize DisplayedSize(int width, int height, int zoom, int viewWidth, int viewHeight) {
    if (width <= 0 || height <= 0) return {0, 0};
    // A picture never shrinks to nothing (a narrow picture at 1 %, a view with no
    // room): it keeps at least one view pixel per side, so it stays visible and its
    // scale stays defined.
    TViewSize size =
        ExactDisplayedSize(width, height, zoom, std::max(viewWidth, 0), std::max(viewHeight, 0));
    return {std::max(size.Width, 1), std::max(size.Height, 1)};
}

double DisplayScale(int width, int displayedWidth) {
    if (width == 0 || displayedWidth <= 0) return 1.0;
    return double(width) / displayedWidth;
}

void CenteredPosition(const TViewRect& viewport, int w, int h, int& x, int& y) {
    x = TruncDiv(viewport.Left + viewport.Right - w, 2);
    y = TruncDiv(viewport.Top + viewport.Bottom - h, 2);
}

long long DocumentIndexAt(double offset, double scale) {
    return RoundHalfEven(offset * scale);
}

} // namespace vz
