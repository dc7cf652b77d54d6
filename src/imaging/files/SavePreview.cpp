/*
 * Builds the save dialog's before/after preview. PreviewWindow copies the part of a picture that
 * overlaps a white window into it, with alpha blended over white. PreviewRoundTrip sends such a
 * window through an option writer in preview mode and turns what comes back into a bitmap.
 */
#include "imaging/files/SavePreview.h"

#include "imaging/core/Picture.h"
#include "imaging/files/OptionWriters.h"

#include <algorithm>

namespace vz {

namespace {

// Rounded alpha-over-white for one channel. For example, channel 100 at alpha 128 gives (12800 +
// 32385 + 127) / 255 = 177. Alpha 0 gives 255 and alpha 255 gives the channel itself.
unsigned OverWhite(unsigned channel, unsigned alpha) {
    return (channel * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

TColor32 BlendOverWhite(TColor32 c) {
    const unsigned a = AlphaOf(c);
    if (a == 255) return c;
    return Color32(OverWhite(RedOf(c), a), OverWhite(GreenOf(c), a), OverWhite(BlueOf(c), a));
}

} // namespace

TBitmap32 PreviewWindow(const TBitmap32& picture, int x, int y, int width, int height) {
    TBitmap32 window(width, height, Color32(255, 255, 255));
    // Only the rows and columns where picture and window overlap are visited.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = int(std::min<long long>(width, (long long)x + picture.Width()));
    const int bottom = int(std::min<long long>(height, (long long)y + picture.Height()));
    for (int row = top; row < bottom; ++row) {
        const TColor32* from = picture.ScanLine(row - y);
        TColor32* to = window.ScanLine(row);
        for (int column = left; column < right; ++column)
            to[column] = BlendOverWhite(from[column - x]);
    }
    return window;
}

TBitmap32 PreviewRoundTrip(const TBitmap32& window, TWriteKind writeKind, TSaveOptions options) {
    // The options are a copy, so the caller's Preview flag is not changed; the writer gets an
    // empty file name.
    options.Preview = true;
    TPicture work = Bitmap32ToPicture(window);
    RunOptionWriter(writeKind, std::string(), work, options);
    // A writer that leaves the picture empty yields an empty bitmap instead of a conversion.
    if (work.Empty()) return TBitmap32();
    return PictureToBitmap32(work);
}

} // namespace vz
