#include "imaging/effects/FrameOverlay.h"

#include "imaging/effects/EditOperations.h"
#include "imaging/effects/Resampler.h"
#include "unit/imaging/effects/FrameFixtures.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace vz::test;

namespace {

constexpr TColor32 kRed = 0xFFFF0000;

} // namespace

TEST(FramedPicture, SmallFrameIsStretchedOverTheWholePicture) {
    const TBitmap32 picture = Numbered(400, 300);
    const TBitmap32 framed = FramedPicture(picture, BorderFrame(100, 50, 10, kRed));
    ASSERT_EQ(framed.Width(), 400);
    ASSERT_EQ(framed.Height(), 300);
    // The border is 10 of 100 columns and 10 of 50 rows: 40 pixels at the sides,
    // 60 at top and bottom once stretched; their middles are plain red.
    for (const auto& [x, y] : {std::pair{0, 0},
                               {399, 299},
                               {399, 0},
                               {0, 299},
                               {20, 150},
                               {379, 150},
                               {200, 30},
                               {200, 269}})
        EXPECT_EQ(framed.Pixel(x, y), kRed) << x << "," << y;
    // Away from the border's edge the centre is the picture, untouched.
    for (int y = 75; y < 225; ++y)
        for (int x = 55; x < 345; ++x)
            ASSERT_EQ(framed.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(picture, Numbered(400, 300)); // the picture given is not changed
}

TEST(FramedPicture, EqualsTheLanczosStretchedFrameMergedOverThePicture) {
    // A frame with every alpha from opaque to transparent, over a picture with
    // transparent, half transparent and opaque parts.
    TBitmap32 frame(13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            frame.SetPixel(x, y, Color32(x * 19, 200 - y * 20, 90, (x * 21 + y * 37) % 256));
    TBitmap32 picture(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            picture.SetPixel(x, y, Color32(x * 5, y * 6, 30, x < 10 ? 0 : x < 30 ? 128 : 255));
    const TBitmap32 stretched = Resample(frame, 50, 40, TResizeFilter::Lanczos);
    const TBitmap32 framed = FramedPicture(picture, frame);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(framed.Pixel(x, y), MergeColor(stretched.Pixel(x, y), picture.Pixel(x, y)))
                << x << "," << y;
    // Where the picture is transparent the frame's colour comes through.
    EXPECT_EQ(framed.Pixel(3, 3), stretched.Pixel(3, 3));
}

TEST(FramedPicture, NothingToLayGivesThePicture) {
    const TBitmap32 picture = Numbered(20, 10);
    EXPECT_EQ(FramedPicture(picture, TBitmap32()), picture);
    EXPECT_TRUE(FramedPicture(TBitmap32(), BorderFrame(10, 10, 2, kRed)).Empty());
    // A frame transparent everywhere leaves every pixel as it was.
    EXPECT_EQ(FramedPicture(picture, TBitmap32(30, 30, 0x00FFFFFF)), picture);
}
