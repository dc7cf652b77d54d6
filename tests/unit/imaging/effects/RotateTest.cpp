#include "imaging/effects/Rotate.h"

#include "unit/imaging/effects/EffectTestSupport.h"

#include <cmath>
#include <functional>

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

TBitmap32 Apply(TBitmap32 b, const std::function<void(TBitmap32&)>& op) {
    op(b);
    return b;
}

TEST(Rotate, QuarterHalfTurnsAndMirrorsMovePixels) {
    // 3 x 2 with distinct pixels p(x, y) = 10 y + x.
    TBitmap32 src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.SetPixel(x, y, Color32(10 * y + x, 0, 0, 100 + x));
    struct {
        const char* Name;
        void (*Op)(TBitmap32&);
        int W, H;
        std::function<std::pair<int, int>(int, int)> Dest; // where (x, y) goes
    } cases[] = {
        {"90", Rotate90, 2, 3,
         [](int x, int y) {
             return std::pair{2 - 1 - y, x};
         }},
        {"180", Rotate180, 3, 2,
         [](int x, int y) {
             return std::pair{3 - 1 - x, 2 - 1 - y};
         }},
        {"270", Rotate270, 2, 3,
         [](int x, int y) {
             return std::pair{y, 3 - 1 - x};
         }},
        {"flip h", FlipHorizontal, 3, 2,
         [](int x, int y) {
             return std::pair{3 - 1 - x, y};
         }},
        {"flip v", FlipVertical, 3, 2,
         [](int x, int y) {
             return std::pair{x, 2 - 1 - y};
         }},
    };
    for (const auto& c : cases) {
        const TBitmap32 r = Apply(src, c.Op);
        ASSERT_EQ(r.Width(), c.W) << c.Name;
        ASSERT_EQ(r.Height(), c.H) << c.Name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const auto [dx, dy] = c.Dest(x, y);
                EXPECT_EQ(r.Pixel(dx, dy), src.Pixel(x, y)) << c.Name << " " << x << "," << y;
            }
    }
}

TEST(Rotate, Identities) {
    const TBitmap32 src = RandomBitmap(131, 77, 3); // more than one tile each way
    auto four90 = [](TBitmap32& b) {
        for (int i = 0; i < 4; ++i)
            Rotate90(b);
    };
    auto there90back = [](TBitmap32& b) {
        Rotate90(b);
        Rotate270(b);
    };
    auto twice180 = [](TBitmap32& b) {
        Rotate180(b);
        Rotate180(b);
    };
    auto twiceH = [](TBitmap32& b) {
        FlipHorizontal(b);
        FlipHorizontal(b);
    };
    auto twiceV = [](TBitmap32& b) {
        FlipVertical(b);
        FlipVertical(b);
    };
    for (auto op : std::initializer_list<std::function<void(TBitmap32&)>>{four90, there90back,
                                                                          twice180, twiceH, twiceV})
        EXPECT_TRUE(SameBitmap(Apply(src, op), src));
    EXPECT_TRUE(SameBitmap(Apply(src, Rotate180), Apply(Apply(src, FlipHorizontal), FlipVertical)));
    EXPECT_TRUE(
        SameBitmap(Apply(src, Rotate270), Apply(Apply(Apply(src, Rotate90), Rotate90), Rotate90)));
}

TEST(FreeRotate, FitScale) {
    // min(W / (W - 1), H / (H - 1))
    EXPECT_FLOAT_EQ(FreeRotateScale(200, 100, 0.0f), 200.0f / 199.0f);
    EXPECT_FLOAT_EQ(FreeRotateScale(100, 200, 0.0f), 200.0f / 199.0f);
    EXPECT_NEAR(FreeRotateScale(200, 100, 90.0f), 100.0f / 199.0f, 1e-5);
    EXPECT_NEAR(FreeRotateScale(200, 100, -90.0f), 100.0f / 199.0f, 1e-5);
    EXPECT_EQ(FreeRotateScale(1, 1, 30.0f), 1.0f);                // no extent at all
    EXPECT_FLOAT_EQ(FreeRotateScale(1, 50, 0.0f), 50.0f / 49.0f); // only one term limits
}

TEST(FreeRotate, QuarterTurnOfAWideImageLeavesSideBands) {
    // 200 x 100 at 90 degrees: the turned picture is 99 * 100/199 (about 50) wide
    // around x = 99.5; the bands on both sides keep the transparent background.
    TBitmap32 b(200, 100, Color32(255, 0, 0));
    FreeRotate(b, 0x00FFFFFFu, 90.0f);
    ASSERT_EQ(b.Width(), 200);
    ASSERT_EQ(b.Height(), 100);
    for (int x : {0, 70, 129, 199})
        EXPECT_EQ(b.Pixel(x, 50), 0x00FFFFFFu) << x;
    for (int x : {80, 100, 119})
        EXPECT_EQ(b.Pixel(x, 50), Color32(255, 0, 0)) << x;
    for (int y : {0, 99})
        EXPECT_EQ(b.Pixel(100, y), Color32(255, 0, 0)) << y;
}

TEST(FreeRotate, PositiveAnglesTurnAnticlockwise) {
    // A white mark right of the centre goes to the top for +90 and to the bottom for -90.
    TBitmap32 src(101, 101, Gray(0));
    for (int y = 45; y <= 55; ++y)
        for (int x = 88; x <= 98; ++x)
            src.SetPixel(x, y, Gray(255));
    TBitmap32 left = src;
    FreeRotate(left, Gray(0), 90.0f);
    EXPECT_EQ(left.Pixel(50, 8), Gray(255));
    EXPECT_EQ(left.Pixel(50, 92), Gray(0));
    EXPECT_EQ(left.Pixel(93, 50), Gray(0));

    TBitmap32 right = src;
    RotateImage(right, TRotateSettings{TRotateKind::Free, 90.0, true, false, Gray(0)});
    EXPECT_EQ(right.Pixel(50, 92), Gray(255));
    EXPECT_EQ(right.Pixel(50, 8), Gray(0));
}

TEST(FreeRotate, ZeroDegreesEnlargesSlightly) {
    // Not a copy: the fit scale 5/4 for 5 x 5 pulls the corners' neighbours in, so a
    // gradient changes, while a uniform picture fills the whole frame.
    TBitmap32 uniform(5, 5, Color32(9, 99, 199, 77));
    FreeRotate(uniform, 0xFF00FF00u, 0.0f);
    // sample alpha 77 over opaque green
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(AlphaOf(uniform.Pixel(x, y)), 255u);
    EXPECT_EQ(uniform.Pixel(0, 0), uniform.Pixel(4, 4));

    TBitmap32 ramp(5, 1);
    for (int x = 0; x < 5; ++x)
        ramp.SetPixel(x, 0, Gray(40 * x));
    FreeRotate(ramp, 0x00FFFFFFu, 0.0f);
    // x = 0 maps to source 2 - 2 / 1.25 = 0.4: 40 * 0.4 = 16; the centre stays 80
    EXPECT_NEAR(RedOf(ramp.Pixel(0, 0)), 16, 1);
    EXPECT_EQ(ramp.Pixel(2, 0), Gray(80));
    EXPECT_NEAR(RedOf(ramp.Pixel(4, 0)), 144, 1);
}

TEST(FreeRotate, BackgroundAndTransparency) {
    // Transparent picture over an opaque background shows the background; with a
    // transparent background the uncovered corners have alpha 0.
    TBitmap32 clear(40, 30, Color32(255, 0, 0, 0));
    RotateImage(clear,
                TRotateSettings{TRotateKind::Free, 30.0, false, false, Color32(0, 0, 255, 0)});
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(clear.Pixel(x, y), Color32(0, 0, 255)) << x << "," << y;

    TBitmap32 opaque(40, 30, Color32(10, 20, 30));
    RotateImage(opaque, TRotateSettings{TRotateKind::Free, 30.0, true, true, Color32(0, 0, 255)});
    EXPECT_EQ(opaque.Pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(opaque.Pixel(39, 29), 0x00FFFFFFu);
    EXPECT_EQ(opaque.Pixel(20, 15), Color32(10, 20, 30));

    // Half-covered edge pixels mix with an opaque background.
    TBitmap32 half(1, 1, Color32(200, 0, 0, 128));
    FreeRotate(half, Color32(0, 0, 100), 0.0f);
    EXPECT_EQ(half.Pixel(0, 0), Color32(100, 0, 50));
}

TEST(FreeRotate, RotateImageDispatch) {
    const TBitmap32 src = RandomBitmap(7, 4, 9);
    const std::pair<TRotateKind, void (*)(TBitmap32&)> cases[] = {
        {TRotateKind::Rotate90, Rotate90},         {TRotateKind::Rotate180, Rotate180},
        {TRotateKind::Rotate270, Rotate270},       {TRotateKind::FlipHorizontal, FlipHorizontal},
        {TRotateKind::FlipVertical, FlipVertical},
    };
    for (const auto& [kind, op] : cases) {
        TBitmap32 b = src;
        RotateImage(b, TRotateSettings{kind, 33.0, true, true, 0});
        EXPECT_TRUE(SameBitmap(b, Apply(src, op))) << int(kind);
    }
    TBitmap32 empty;
    FreeRotate(empty, 0, 45.0f);
    Rotate90(empty);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace vz
