/*
 * Tests the save preview: PreviewWindow cuts a kPreviewWidth x kPreviewHeight window out of a
 * picture at an offset and blends it over white. PreviewRoundTrip encodes that window with a
 * writer kind and save options, then decodes it back. test::Compare gives the mean difference from
 * the window, so a coarse setting must stray visibly and a fine or lossless one hardly or not at
 * all.
 */
#include "imaging/files/SavePreview.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/SaveOptionRules.h"
#include "support/BitmapCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vz {
namespace {

// A grey picture with detail in every 8 x 8 block, so that a coarse JPEG loses it
// (grey, so that chroma subsampling takes nothing from a fine one).
TBitmap32 Detailed(int width, int height) {
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At (1, 1) this is 37 + 91 + 1 * 11 = 139. The & 255 wraps larger sums into one
            // channel: (3, 2) gives 111 + 182 + 66 = 359, kept as 103.
            const unsigned v = unsigned(x * 37 + y * 91 + (x * y) % 17 * 11) & 255;
            bitmap.SetPixel(x, y, Color32(v, v, v));
        }
    return bitmap;
}

TEST(PreviewWindowTest, PictureIsBlendedOverWhiteAtTheOffsetAndCut) {
    TBitmap32 picture(10, 5, Color32(0, 0, 0));
    picture.SetPixel(0, 0, Color32(100, 0, 200, 0)); // transparent: white
    picture.SetPixel(1, 0, Color32(0, 0, 0, 128));   // half black over white
    picture.SetPixel(9, 4, Color32(1, 2, 3));
    // Offset (3, 2) puts picture pixel (0, 0) at window (3, 2), so window (4, 2) holds picture (1,
    // 0) and (12, 6) holds picture (9, 4). Window (13, 6) lies past the picture's right edge.
    const TBitmap32 window = PreviewWindow(picture, 3, 2);
    ASSERT_EQ(window.Width(), kPreviewWidth);
    ASSERT_EQ(window.Height(), kPreviewHeight);
    EXPECT_EQ(window.Pixel(0, 0), Color32(255, 255, 255));
    EXPECT_EQ(window.Pixel(3, 2), Color32(255, 255, 255));
    // Alpha 128 over white leaves 255 * (255 - 128) / 255 = 127 per channel, not 128.
    EXPECT_EQ(window.Pixel(4, 2), Color32(127, 127, 127));
    EXPECT_EQ(window.Pixel(12, 6), Color32(1, 2, 3));
    EXPECT_EQ(window.Pixel(13, 6), Color32(255, 255, 255));

    // Negative offsets show the picture's inside; offsets far outside show white.
    const TBitmap32 moved = PreviewWindow(picture, -9, -4);
    // With offset (-9, -4) the window starts at picture pixel (9, 4), the picture's last one, and
    // the next column is already outside.
    EXPECT_EQ(moved.Pixel(0, 0), Color32(1, 2, 3));
    EXPECT_EQ(moved.Pixel(1, 0), Color32(255, 255, 255));
    // The last pair lies near both ends of int, and the window must still come out all white.
    for (const auto& [x, y] :
         {std::pair{-100000, 0}, std::pair{0, 100000}, std::pair{2147483000, -2147483000}})
        EXPECT_EQ(PreviewWindow(picture, x, y),
                  TBitmap32(kPreviewWidth, kPreviewHeight, Color32(255, 255, 255)));
}

TEST(PreviewRoundTripTest, JpegAndAdaPreviewsShowTheEncodedPicture) {
    const TBitmap32 window = PreviewWindow(Detailed(300, 200), 0, 0);
    TSaveOptions options = DefaultSaveOptions();

    options.JpegQuality = 5;
    const TBitmap32 coarse = PreviewRoundTrip(window, TWriteKind::Jpeg, options);
    options.JpegQuality = 100;
    const TBitmap32 fine = PreviewRoundTrip(window, TWriteKind::Jpeg, options);
    ASSERT_EQ(coarse.Width(), window.Width());
    ASSERT_EQ(fine.Height(), window.Height());
    EXPECT_GT(test::Compare(coarse, window).Mean, 10.0);
    EXPECT_LT(test::Compare(fine, window).Mean, 2.0);

    SetAdaChoice(options, {3, 3, 8}); // RGB, Huffman: lossless
    EXPECT_EQ(PreviewRoundTrip(window, TWriteKind::Ada, options), window);
    SetAdaChoice(options, {6, 5, 8}); // YCbCr, JPEG
    options.JpegQuality = 5;
    // JpegQuality also governs the JPEG inside the Ada choice, so quality 5 makes this preview
    // stray by more than 10 on average as well.
    EXPECT_GT(test::Compare(PreviewRoundTrip(window, TWriteKind::Ada, options), window).Mean, 10.0);
}

TEST(PreviewRoundTripTest, FormatsWithoutPreviewGiveNothingAndWriteNothing) {
    const TBitmap32 window = PreviewWindow(Detailed(20, 20), 0, 0);
    // JPEG 2000 and TIFF give an empty bitmap for the preview, while PNG is rejected with
    // EImageError.
    EXPECT_TRUE(PreviewRoundTrip(window, TWriteKind::Jpeg2000, DefaultSaveOptions()).Empty());
    EXPECT_TRUE(PreviewRoundTrip(window, TWriteKind::Tiff, DefaultSaveOptions()).Empty());
    EXPECT_THROW(PreviewRoundTrip(window, TWriteKind::Png, DefaultSaveOptions()), EImageError);
}

} // namespace
} // namespace vz
