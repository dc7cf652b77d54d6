#include "imaging/effects/EdgePreservingDenoiser.h"

#include "imaging/effects/GaussBlur.h"
#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

TPicture GrayPicture(const TBitmap32& b) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, b.Width(), b.Height());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                p.ScanLine(y)[x * 3 + c] = static_cast<std::uint8_t>(b.Pixel(x, y) >> (8 * c));
    return p;
}

// The mix of a gray picture P with its radius-3 blur S where the blurred mask is
// positive ((3P + S) >> 2) or not ((P + 7S) >> 3).
TBitmap32 Mixed(const TBitmap32& src, const TPicture& mask) {
    TPicture smooth = GrayPicture(src);
    GBlur(smooth, 3.0);
    TBitmap32 out = src;
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            const unsigned p = BlueOf(src.Pixel(x, y)), s = smooth.ScanLine(y)[x * 3];
            const unsigned v =
                mask.ScanLine(y)[x * 3 + 2] > 0 ? (3 * p + s) >> 2 : (p + 7 * s) >> 3;
            out.SetPixel(x, y, Gray(v, AlphaOf(src.Pixel(x, y))));
        }
    return out;
}

TEST(EdgePreservingDenoiser, UniformImageStaysUniform) {
    TBitmap32 b(20, 15, Color32(180, 90, 30, 200));
    TEdgePreservingDenoiser().Optimize(b);
    const TColor32 first = b.Pixel(0, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(b.Pixel(x, y), first);
    EXPECT_EQ(AlphaOf(first), 200u);
    EXPECT_NEAR(RedOf(first), 180, 2);
    EXPECT_NEAR(BlueOf(first), 30, 2);
}

TEST(EdgePreservingDenoiser, DarkPixelKeepsThreeQuartersOfItself) {
    // The detail kernel is positive only at the dark pixel (4 * 8 * 255 - 0); the
    // blurred mask is positive around it, flat areas get mostly the smooth value.
    TBitmap32 b(21, 21, Gray(255));
    b.SetPixel(10, 10, Gray(0));
    TPicture mask;
    mask.SetSize(TPixelFormat::Bit24, 21, 21);
    std::fill_n(mask.ScanLine(10) + 30, 3, 255);
    GBlur(mask, 2.0);
    const TBitmap32 expected = Mixed(b, mask);
    TEdgePreservingDenoiser optimizer;
    optimizer.Optimize(b);
    EXPECT_TRUE(SameBitmap(b, expected));
    EXPECT_LE(RedOf(b.Pixel(10, 10)), 255u / 4);
}

TEST(EdgePreservingDenoiser, RowZeroNeverServesAsNeighbour) {
    // A bright row 0 over a darker image: with row 0 left out, every 3x3 sum is
    // negative (4 * 8 * 100 - 33 * 100 below it, 4 * (5 * 255 + 3 * 100) - 33 * 255 on
    // it), so the mask is 0 everywhere and each pixel is (P + 7S) >> 3.
    TBitmap32 b(12, 10, Gray(100));
    for (int x = 0; x < 12; ++x)
        b.SetPixel(x, 0, Gray(255));
    TPicture zero;
    zero.SetSize(TPixelFormat::Bit24, 12, 10);
    const TBitmap32 expected = Mixed(b, zero);
    TEdgePreservingDenoiser().Optimize(b);
    EXPECT_TRUE(SameBitmap(b, expected));
}

TEST(EdgePreservingDenoiser, KeepsAlphaAndHandlesTallImages) {
    // Taller than 2048 rows: rows are addressed for the image's own height.
    TBitmap32 b = RandomBitmap(3, 2600, 4);
    b.SetPixel(1, 2599, Color32(10, 20, 30, 0));
    const TBitmap32 before = b;
    TEdgePreservingDenoiser optimizer;
    optimizer.Optimize(b);
    ASSERT_EQ(b.Height(), 2600);
    bool changed = false;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            ASSERT_EQ(AlphaOf(b.Pixel(x, y)), AlphaOf(before.Pixel(x, y)));
            changed |= (b.Pixel(x, y) != before.Pixel(x, y));
        }
    EXPECT_TRUE(changed);
    // The same optimizer serves a second, smaller image.
    TBitmap32 small(4, 4, Gray(50, 7));
    optimizer.Optimize(small);
    EXPECT_EQ(small.Width(), 4);
    EXPECT_EQ(AlphaOf(small.Pixel(3, 3)), 7u);
    TBitmap32 empty;
    optimizer.Optimize(empty);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace vz
