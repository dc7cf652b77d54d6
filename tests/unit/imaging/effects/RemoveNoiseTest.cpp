#include "imaging/effects/RemoveNoise.h"

#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

TEST(HSVInt, Conversions) {
    struct {
        TColor32 In;
        THSVInt Hsv;
        TColor32 Back;
    } cases[] = {
        {Color32(255, 0, 0), {0, 255, 255}, Color32(255, 0, 0)},
        {Color32(0, 255, 0), {120, 255, 255}, Color32(0, 255, 0)},
        {Color32(0, 0, 255), {240, 255, 255}, Color32(0, 0, 255)},
        // (0 - 128) * 60 div 255 = -30 (toward zero), + 360
        {Color32(255, 0, 128), {330, 255, 255}, Color32(255, 0, 128)},
        {Color32(10, 20, 30), {210, 170, 30}, Color32(10, 20, 30)},
        {Gray(77), {0, 0, 77}, Gray(77)},
        {Gray(0), {0, 0, 0}, Gray(0)},
        // S = 150 * 255 div 200 = 191, H = 50 * 60 div 150 = 20; back: p = 200 - 149, t = 200 - 99
        {Color32(200, 100, 50), {20, 191, 200}, Color32(200, 101, 51)},
    };
    for (const auto& c : cases) {
        const THSVInt hsv = ColorToHSVInt(c.In);
        EXPECT_EQ(hsv.H, c.Hsv.H) << std::hex << c.In;
        EXPECT_EQ(hsv.S, c.Hsv.S) << std::hex << c.In;
        EXPECT_EQ(hsv.V, c.Hsv.V) << std::hex << c.In;
        EXPECT_EQ(HSVIntToColor(hsv) | 0xFF000000u, c.Back) << std::hex << c.In;
    }
    EXPECT_EQ(HSVIntToColor({360, 255, 255}), HSVIntToColor({0, 255, 255}));
}

TEST(RemoveNoise, HandWorkedGrays) {
    // Grays have H = S = 0, so only V moves. Threshold 25.
    // Row 0: (0,0) stays 100, the pixel below (120) moves to (120 + 100) div 2 = 110.
    //        (1,0) 110 moves towards 100: 105; the pixel below (200) is too far.
    // Row 1 (paired with itself): (0,1) 110 -> 107 towards 105, then its second
    //        reading 110 -> (110 + 107) div 2 = 108, which is written last; (1,1) stays 200.
    TBitmap32 b = BitmapOf({{Gray(100, 1), Gray(110, 2)}, {Gray(120, 3), Gray(200, 0)}});
    RemoveNoise(b, 25);
    EXPECT_TRUE(
        SameBitmap(b, BitmapOf({{Gray(100, 1), Gray(105, 2)}, {Gray(108, 3), Gray(200, 0)}})));
}

TEST(RemoveNoise, HueMovesTowardsThePreviousPixel) {
    // (255, 50, 0) is H 11: halfway to the previous pixel's H 0 gives 5 -> (255, 22, 0).
    // Black below has S = V = 0, too far from 255 to move either way.
    TBitmap32 b = BitmapOf({{Color32(255, 0, 0), Color32(255, 50, 0)}, {Gray(0), Gray(0)}});
    RemoveNoise(b, 25);
    EXPECT_TRUE(
        SameBitmap(b, BitmapOf({{Color32(255, 0, 0), Color32(255, 22, 0)}, {Gray(0), Gray(0)}})));
}

TEST(RemoveNoise, LowThresholdsOnlyRoundTrip) {
    // Threshold 0 averages nothing and 1 only equal components: every pixel passes the
    // HSV round trip once in row 0, and twice below (as the lower, then the upper pixel).
    auto roundTrip = [](TColor32 p) {
        return (HSVIntToColor(ColorToHSVInt(p)) & 0xFFFFFFu) | (p & 0xFF000000u);
    };
    const TBitmap32 src = RandomBitmap(23, 17, 5);
    TBitmap32 expected = src;
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            const TColor32 once = roundTrip(src.Pixel(x, y));
            expected.SetPixel(x, y, y == 0 ? once : roundTrip(once));
        }
    for (int threshold : {0, 1}) {
        TBitmap32 b = src;
        RemoveNoise(b, threshold);
        EXPECT_TRUE(SameBitmap(b, expected)) << threshold;
    }
}

TEST(RemoveNoise, SingleRowAndEmpty) {
    // A single row pairs each pixel with itself; the second write stays.
    TBitmap32 b = BitmapOf({{Gray(100), Gray(110)}});
    RemoveNoise(b, 25);
    EXPECT_EQ(b.Pixel(1, 0), Gray(107)); // T1 105, T2 (110 + 105) div 2
    TBitmap32 empty;
    RemoveNoise(empty, 25);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace vz
