#include "widgets/PreviewCrop.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {
constexpr TColor32 kTransparentWhite = 0x00FFFFFF;
}

void DrawPreviewCrop(TBitmap32& canvas, const TBitmap32& image, int left, int top) {
    canvas.Clear(kTransparentWhite);
    if (canvas.Empty() || image.Empty()) return;
    // Overlap of the placed image with the canvas, in canvas coordinates. Computed in
    // 64 bits: a pan offset may lie far outside the canvas.
    const long long x0 = std::max<long long>(0, left);
    const long long y0 = std::max<long long>(0, top);
    const long long x1 =
        std::min<long long>(canvas.Width(), static_cast<long long>(left) + image.Width());
    const long long y1 =
        std::min<long long>(canvas.Height(), static_cast<long long>(top) + image.Height());
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    for (long long y = y0; y < y1; ++y) {
        const TColor32* from = image.ScanLine(static_cast<int>(y - top)) + (x0 - left);
        std::memcpy(canvas.ScanLine(static_cast<int>(y)) + x0, from, count * sizeof(TColor32));
    }
}

} // namespace vz
