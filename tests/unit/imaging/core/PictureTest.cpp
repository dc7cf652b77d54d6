/*
 * Checks TPicture. It looks up the label of each pixel depth, widens 4-bit indexed and 16-bit
 * pixels to 24-bit colour, and keeps alpha when converting to and from TBitmap32 only when the
 * picture is 32-bit.
 */
#include "imaging/core/Picture.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Picture, DepthLabels) {
    struct Case {
        TPixelFormat f;
        const char* label;
    };
    const Case cases[] = {
        {TPixelFormat::Device, "Device Colors"},     {TPixelFormat::Bit1, "1 bit Black && White"},
        {TPixelFormat::Bit4, "4 bit Pal Colors"},    {TPixelFormat::Bit8, "8 bit Pal Colors"},
        {TPixelFormat::Bit15, "15 bit High Colors"}, {TPixelFormat::Bit16, "16 bit High Colors"},
        {TPixelFormat::Bit24, "24 bit True Colors"}, {TPixelFormat::Bit32, "32 bit True Colors"},
        {TPixelFormat::Custom, "Undefined Mode"}};
    for (const Case& c : cases)
        EXPECT_EQ(DepthLabelOf(c.f), c.label);
}

TEST(Picture, IndexedAndHighColourRowsNormalizeTo24Bits) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit4, 3, 1);
    p.Palette = {0xFF000000, 0xFFFF0000, 0xFF00FF00};
    // At 4 bits two pixels share a byte, with the high nibble first: 0x12 holds indices 1 and 2,
    // and the next byte's high nibble holds index 0, giving red, green and black.
    p.ScanLine(0)[0] = 0x12; // pixels 1, 2
    p.ScanLine(0)[1] = 0x00; // pixel 0
    NormalizeTo24Or32(p);
    ASSERT_EQ(p.PixelFormat, TPixelFormat::Bit24);
    TBitmap32 b = PictureToBitmap32(p);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(b.Pixel(2, 0), 0xFF000000u);

    TPicture h;
    h.SetSize(TPixelFormat::Bit16, 1, 1);
    // The two bytes form 0x07E0 low byte first. Its middle six bits are all set, so green scales
    // to 255 while red and blue stay 0.
    h.ScanLine(0)[0] = 0xE0; // 5-6-5: green all ones
    h.ScanLine(0)[1] = 0x07;
    EXPECT_EQ(PicturePixel(h, 0, 0), Color32(0, 255, 0));

    TPicture out_of_range;
    out_of_range.SetSize(TPixelFormat::Bit8, 1, 1);
    out_of_range.ScanLine(0)[0] = 200; // no palette entry: black, never a read past the end
    EXPECT_EQ(PicturePixel(out_of_range, 0, 0), 0xFF000000u);
}

TEST(Picture, AlphaSurvivesOnlyFrom32Bits) {
    TBitmap32 b(2, 1);
    b.SetPixel(0, 0, Color32(10, 20, 30, 40));
    b.SetPixel(1, 0, Color32(50, 60, 70, 0));
    // A bitmap with alpha becomes a 32-bit picture and converts back unchanged, including the zero
    // alpha.
    TPicture p = Bitmap32ToPicture(b);
    EXPECT_EQ(p.PixelFormat, TPixelFormat::Bit32);
    EXPECT_EQ(PictureToBitmap32(p), b);

    TPicture rgb;
    rgb.SetSize(TPixelFormat::Bit24, 1, 1);
    // Byte 0 is blue and byte 2 red. A 24-bit pixel gets an alpha of 255.
    rgb.ScanLine(0)[0] = 3;
    rgb.ScanLine(0)[2] = 1;
    EXPECT_EQ(PictureToBitmap32(rgb).Pixel(0, 0), Color32(1, 0, 3, 255));
}
