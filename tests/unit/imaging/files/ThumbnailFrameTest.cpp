/*
 * Checks FramedThumbnail, which returns a cell the size of the given bitmap. The cell has a cream
 * outline, the picture blended over the given background, a grey-blue shadow stepping outward at
 * the right and bottom, and the background everywhere else. The pixel table pins each band of a 40
 * x 30 cell. The second test covers alpha blending and the smallest cell, kMinFramedCell high,
 * given to a one-row picture.
 */
#include "imaging/files/ThumbnailFrame.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Tones of light steel blue (195, 206, 225): r6 = 32, g6 = 34, b6 = 37.
constexpr TColor32 kTimes6 = Color32(192, 204, 222);
// Each tone is the base value times the factor in its name: 32 * 5.5 = 176, 34 * 5.5 = 187, 37 *
// 5.5 = 203.5.
constexpr TColor32 kTimes55 = Color32(176, 187, 204); // 203.5 rounds to the even 204
constexpr TColor32 kTimes5 = Color32(160, 170, 185);
constexpr TColor32 kTimes45 = Color32(144, 153, 166); // 166.5 rounds to the even 166
// The factors are 4.1 next to the picture, then 4.5, 5, 5.5 and 6 at the outside. For example 32 *
// 4.1 = 131.2 gives 131 and 37 * 4.1 = 151.7 gives 152.
constexpr TColor32 kTimes41 = Color32(131, 139, 152);
// Alpha sits in the top byte, so this red is opaque, while 0x00FF0000 below is fully transparent.
constexpr TColor32 kRed = 0xFFFF0000;

struct TPixelCase {
    int X, Y;
    TColor32 Expected;
    const char* What;
};

TEST(ThumbnailFrame, FramedBorderPixelsOnTheAlbumBackground) {
    // Cell 40 x 30: the picture covers (1, 1) .. (31, 21), the shadow lies in
    // columns 32..36 and rows 22..26.
    const TBitmap32 cell = FramedThumbnail(TBitmap32(40, 30, kRed), kAlbumBackground);
    ASSERT_EQ(cell.Width(), 40);
    ASSERT_EQ(cell.Height(), 30);
    const TPixelCase cases[] = {
        {0, 0, kThumbnailCream, "cream corner"},
        {20, 0, kThumbnailCream, "cream top"},
        {31, 0, kThumbnailCream, "cream top, last column"},
        {0, 21, kThumbnailCream, "cream left, last row"},
        {0, 22, kAlbumBackground, "below the cream outline"},
        {1, 1, kRed, "picture first pixel"},
        {31, 21, kRed, "picture last pixel covers the cream corner"},
        {32, 10, kTimes41, "shadow next to the picture"},
        {33, 10, kTimes45, "shadow 2"},
        {34, 10, kTimes5, "shadow 3"},
        {35, 10, kTimes55, "shadow 4"},
        {36, 10, kTimes6, "outer shadow"},
        {37, 10, kAlbumBackground, "right of the shadow"},
        {39, 29, kAlbumBackground, "outer corner"},
        {10, 22, kTimes41, "bottom shadow next to the picture"},
        {10, 26, kTimes6, "bottom outer shadow"},
        {10, 27, kAlbumBackground, "below the shadow"},
        {32, 5, kTimes45, "shadow staircase at the top right"},
        {32, 2, kTimes6, "shadow starts at row 2"},
        {32, 1, kAlbumBackground, "no shadow above row 2"},
        {1, 22, kAlbumBackground, "no shadow left of column 2"},
    };
    for (const TPixelCase& c : cases)
        EXPECT_EQ(cell.Pixel(c.X, c.Y), c.Expected)
            << c.What << " at " << c.X << "," << c.Y << ": " << std::hex << cell.Pixel(c.X, c.Y);
}

TEST(ThumbnailFrame, TranslucentPicturesBlendOverTheBackgroundAndTinyCellsStillFrame) {
    // A fully transparent picture leaves only the background where the picture would be.
    const TBitmap32 clear = FramedThumbnail(TBitmap32(40, 30, 0x00FF0000), kAlbumBackground);
    EXPECT_EQ(clear.Pixel(10, 10), kAlbumBackground);
    const TBitmap32 half = FramedThumbnail(TBitmap32(40, 30, 0x80FFFFFF), Color32(0, 0, 0));
    // White at alpha 0x80 = 128 over black gives 128 per channel.
    EXPECT_EQ(half.Pixel(10, 10), Color32(128, 128, 128));

    // A one-pixel-high thumbnail gets the smallest cell with a one-pixel picture.
    const TBitmap32 thin = FramedThumbnail(TBitmap32(130, 1, kRed), kAlbumBackground);
    ASSERT_EQ(thin.Width(), 130);
    // The height grows to kMinFramedCell while the width stays 130.
    ASSERT_EQ(thin.Height(), kMinFramedCell);
    EXPECT_EQ(thin.Pixel(60, 1), kRed);
    EXPECT_EQ(thin.Pixel(60, 0), kThumbnailCream);
    // Row 2 already belongs to the bottom shadow, and its outer tone is times 6.
    EXPECT_EQ(thin.Pixel(60, 2), kTimes6); // the cream rectangle ends at row 10 - 9 = 1
}

} // namespace
} // namespace vz
