/*
 * Tests the Gaussian blur: building the kernel, the one-line convolution BlurLine, and GBlur and
 * GBlurColours on whole pictures. Helpers make random, uniform, noisy and hand-set inputs.
 * ReferenceLine and ReferenceBlur restate the blur as plain double sums in the order j =
 * -Size..Size, truncated to a byte after the row pass and again after the column pass. The
 * whole-picture tests compare GBlur and GBlurColours against that reference byte for byte.
 * Hand-worked kernels show BlurLine's direction and its limits at 0 and 255, and the error tests
 * check that a bad format or radius throws EImageError and leaves the pixels as they were.
 */
#include "imaging/effects/GaussBlur.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/effects/EffectTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace vz {
namespace {

// Fills every byte of Data from an mt19937 seeded with seed, so the same seed always gives the
// same picture.
TPicture RandomPicture(int width, int height, std::uint32_t seed) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, width, height);
    std::mt19937 gen(seed);
    for (auto& byte : p.Data)
        byte = static_cast<std::uint8_t>(gen());
    return p;
}

// Writes each pixel as blue, green, red in that byte order, the same order the other tests read
// back as s[2], s[1], s[0] for red, green, blue.
TPicture UniformPicture(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, width, height);
    for (std::size_t i = 0; i < p.Data.size(); i += 3) {
        p.Data[i] = b;
        p.Data[i + 1] = g;
        p.Data[i + 2] = r;
    }
    return p;
}

// Size 1 makes BlurLine read only taps -1, 0 and 1. Index 100 is the centre, so left is k(-1) and
// right is k(1), as the one-sided case below shows.
TGaussKernel HandKernel(float left, float centre, float right) {
    TGaussKernel k;
    k.Size = 1;
    k.K[99] = left;
    k.K[100] = centre;
    k.K[101] = right;
    return k;
}

// For radius 2 and 3 (with 255 and 1 as the other arguments), checks the trimmed half-width and
// the centre weight, checks that k(j) equals k(-j), and checks that all 2 * Size + 1 taps add up
// to 1 within 1e-6.
TEST(GaussKernel, Examples) {
    const struct {
        double Radius;
        int Size;
        float Centre;
    } cases[] = {{2.0, 5, 0.2006f}, {3.0, 8, 0.1336f}};
    for (const auto& c : cases) {
        const TGaussKernel k = BuildGaussKernel(c.Radius, 255, 1);
        EXPECT_EQ(k.Size, c.Size) << c.Radius;
        EXPECT_NEAR(k(0), c.Centre, 1e-4) << c.Radius;
        double sum = 0;
        for (int j = -k.Size; j <= k.Size; ++j) {
            sum += k(j);
            EXPECT_EQ(k(j), k(-j));
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << c.Radius;
    }
    EXPECT_EQ(BuildGaussKernel(0.1, 255, 1).Size, 1);  // never trimmed below one tap per side
    EXPECT_EQ(BuildGaussKernel(1e6, 255, 1).Size, 99); // flat: the first pair always goes
    // A radius of zero, a negative radius or NaN must all throw.
    for (double r : {0.0, -2.0, std::nan("")})
        EXPECT_THROW(BuildGaussKernel(r, 255, 1), EImageError) << r;
}

TEST(BlurLine, HandWorked) {
    // Sums K(j) * line(i - j): with K(-1) = K(1) = 1/4, K(0) = 1/2 on 0 100 201 the
    // sums are 25, 100.25 and 175.75, truncated.
    std::vector<std::uint8_t> line = {0, 0, 0, 100, 100, 100, 201, 201, 201};
    BlurLine(line.data(), 3, HandKernel(0.25f, 0.5f, 0.25f));
    EXPECT_EQ(line, (std::vector<std::uint8_t>{25, 25, 25, 100, 100, 100, 175, 175, 175}));

    // A one-sided kernel shows the direction: K(-1) weighs the pixel after i.
    line = {0, 10, 20, 100, 110, 120, 200, 210, 220};
    BlurLine(line.data(), 3, HandKernel(0.5f, 0.5f, 0.0f));
    // Pixel 0 gets 0.5 * 0 from itself plus 0.5 * 100 from pixel 1, which is 50. The last pixel's
    // i + 1 clamps back to itself: 0.5 * 200 + 0.5 * 200 = 200, so it stays the same.
    EXPECT_EQ(line, (std::vector<std::uint8_t>{50, 60, 70, 150, 160, 170, 200, 210, 220}));

    // Sums of 255 or more give 255, below 0 give 0.
    line = {255, 0, 250, 255, 0, 250};
    // In the first pixel's channel 0, K(-1) reads pixel 1 and K(1) reads pixel 0 again through the
    // clamp at the start, so all three taps see 255.
    BlurLine(line.data(), 2, HandKernel(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(line[0], 255); // 1.5 * 255
    line = {255, 0, 0, 255, 0, 0};
    BlurLine(line.data(), 2, HandKernel(0.0f, 2.0f, -1.5f));
    EXPECT_EQ(line[0], 127); // 0.5 * 255 = 127.5
    line = {0, 0, 0, 255, 0, 0};
    BlurLine(line.data(), 2, HandKernel(-1.0f, 1.0f, 0.0f));
    EXPECT_EQ(line[0], 0); // -255
}

// BlurLine may group its terms differently from the written order where the sums
// are exact; the results must be those of the sums in the written order.
TEST(BlurLine, SumsAsWritten) {
    // Uses a fixed seed so a failure repeats. The radii go from a kernel of one tap per side up to
    // one that is wider than most of the lines.
    std::mt19937 gen(12);
    for (double r : {0.3, 0.7, 1.0, 2.0, 3.0, 7.5, 30.0, 250.0}) {
        const TGaussKernel k = BuildGaussKernel(r, 255, 1);
        // The lines run from 1 pixel, where every tap clamps onto the same pixel, up to 333, which
        // is longer than the widest kernel.
        for (int count : {1, 2, 5, 333}) {
            std::vector<std::uint8_t> line(static_cast<std::size_t>(count) * 3);
            for (auto& v : line)
                v = static_cast<std::uint8_t>(gen() % 3 == 0 ? 255 : gen());
            std::vector<std::uint8_t> expected(line.size());
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) {
                    double s = 0.0;
                    for (int j = -k.Size; j <= k.Size; ++j)
                        s += static_cast<double>(k(j)) *
                             line[std::clamp(i - j, 0, count - 1) * 3 + c];
                    expected[i * 3 + c] =
                        s < 0 ? 0 : (s >= 255 ? 255 : static_cast<std::uint8_t>(s));
                }
            BlurLine(line.data(), count, k);
            EXPECT_EQ(line, expected) << "radius " << r << ", " << count << " pixels";
        }
    }
}

// Bit32 is refused with this exact message, and the nonzero byte shows that nothing was written
// before the throw.
TEST(GBlur, OnlyTwentyFourBits) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit32, 4, 4);
    p.Data[5] = 200;
    const TPicture before = p;
    try {
        GBlur(p, 2.0);
        FAIL() << "no error";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "GBlur only works for 24-bit bitmaps");
    }
    EXPECT_EQ(p.Data, before.Data);
}

TEST(GBlur, UniformAndTinyRadius) {
    // A uniform picture must stay uniform: every byte of the white picture stays 255.
    TPicture white = UniformPicture(12, 9, 255, 255, 255);
    GBlur(white, 3.0);
    for (auto byte : white.Data)
        ASSERT_EQ(byte, 255);

    TPicture gray = UniformPicture(12, 9, 100, 50, 7);
    GBlur(gray, 2.0);
    // Each byte must equal the same channel of pixel 0. The channels are then allowed to drift up
    // to 2 from the input, because truncation can lower them.
    for (std::size_t i = 3; i < gray.Data.size(); ++i)
        ASSERT_EQ(gray.Data[i], gray.Data[i % 3]) << i;
    EXPECT_NEAR(gray.Data[0], 100, 2);
    EXPECT_NEAR(gray.Data[2], 7, 2);

    // Radius 0.1 leaves neighbours weights of about 1e-22: nothing changes.
    const TPicture src = RandomPicture(10, 8, 3);
    TPicture p = src;
    GBlur(p, 0.1);
    EXPECT_EQ(p.Data, src.Data);
}

// GBlur = BlurLine over every row, then over every column gathered top to bottom.
TEST(GBlur, RowsThenColumnsThroughBlurLine) {
    for (auto [w, h, r] :
         {std::tuple{180, 700, 2.0}, std::tuple{5, 40, 3.0}, std::tuple{1, 1, 3.0}}) {
        const TPicture src = RandomPicture(w, h, 9);
        TPicture actual = src;
        GBlur(actual, r);

        TPicture expected = src;
        const TGaussKernel k = BuildGaussKernel(r, 255, 1);
        for (int y = 0; y < h; ++y)
            BlurLine(expected.ScanLine(y), w, k);
        // Each column is gathered into a packed buffer of 3 bytes per pixel so BlurLine can run on
        // it, and is then written back in place.
        std::vector<std::uint8_t> column(static_cast<std::size_t>(h) * 3);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                std::copy_n(expected.ScanLine(y) + x * 3, 3, column.data() + y * 3);
            BlurLine(column.data(), h, k);
            for (int y = 0; y < h; ++y)
                std::copy_n(column.data() + y * 3, 3, expected.ScanLine(y) + x * 3);
        }
        EXPECT_EQ(actual.Data, expected.Data) << w << "x" << h;
    }
}

// The blur written out plainly: every sum in double precision in the order
// j = -Size..Size, truncated to a byte after the row pass and after the column pass.
void ReferenceLine(std::vector<std::uint8_t>& line, int count, const TGaussKernel& k) {
    // Works from a copy so every sum reads the values from before this pass. Updating in place
    // would feed already blurred pixels into later sums.
    const std::vector<std::uint8_t> src = line;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            double s = 0.0;
            for (int j = -k.Size; j <= k.Size; ++j)
                s += static_cast<double>(k(j)) *
                     src[static_cast<std::size_t>(std::clamp(i - j, 0, count - 1)) * 3 + c];
            line[static_cast<std::size_t>(i) * 3 + c] =
                s < 0 ? 0 : (s >= 255 ? 255 : static_cast<std::uint8_t>(s));
        }
}

// Takes the picture by value and returns the blurred copy. The column pass reads the row pass's
// truncated bytes, as GBlur is expected to.
TPicture ReferenceBlur(TPicture p, double radius) {
    const TGaussKernel k = BuildGaussKernel(radius, 255, 1);
    const int w = p.Width, h = p.Height;
    std::vector<std::uint8_t> line;
    for (int y = 0; y < h; ++y) {
        // Copies only the w * 3 pixel bytes of the row.
        line.assign(p.ScanLine(y), p.ScanLine(y) + w * 3);
        ReferenceLine(line, w, k);
        std::copy(line.begin(), line.end(), p.ScanLine(y));
    }
    for (int x = 0; x < w; ++x) {
        line.resize(static_cast<std::size_t>(h) * 3);
        for (int y = 0; y < h; ++y)
            std::copy_n(p.ScanLine(y) + x * 3, 3, line.data() + y * 3);
        ReferenceLine(line, h, k);
        for (int y = 0; y < h; ++y)
            std::copy_n(line.data() + y * 3, 3, p.ScanLine(y) + x * 3);
    }
    return p;
}

// Random pictures with runs of 0 and 255 (sums at the limits) between noise.
TPicture HarshPicture(int width, int height, std::uint32_t seed) {
    // Each byte has a 1 in 8 chance of becoming 255 and a 1 in 8 chance of becoming 0; otherwise
    // it keeps its random value. The second generator's seed + 1 keeps its picks from following
    // the picture's bytes.
    TPicture p = RandomPicture(width, height, seed);
    std::mt19937 gen(seed + 1);
    for (auto& byte : p.Data) {
        const unsigned pick = gen() % 8;
        if (pick == 0) byte = 255;
        if (pick == 1) byte = 0;
    }
    return p;
}

// Covers single pixels, single rows and columns, square and odd shapes, and radii from 0.3 to 250,
// so in some cases the kernel is wider than the picture.
const struct TBlurCase {
    int Width, Height;
    double Radius;
} kBlurCases[] = {
    {1, 1, 3.0},     {1, 57, 3.0},    {57, 1, 3.0},    {2, 2, 1.0},      {6, 5, 3.0},
    {37, 23, 0.3},   {37, 23, 0.7},   {37, 23, 1.0},   {41, 19, 2.0},    {43, 29, 7.5},
    {16, 16, 3.0},   {17, 9, 3.0},    {300, 40, 30.0}, {90, 250, 250.0}, {211, 640, 3.0},
    {640, 211, 1.5}, {1, 300, 250.0}, {301, 2, 5.0},
};

// Every radius and shape, on both cores where the picture is large enough, gives
// what the plain double-precision blur gives.
TEST(GBlur, SameAsPlainSums) {
    std::uint32_t seed = 40;
    for (const auto& c : kBlurCases) {
        // The pre-increment gives each case its own picture.
        const TPicture src = HarshPicture(c.Width, c.Height, ++seed);
        TPicture actual = src;
        GBlur(actual, c.Radius);
        EXPECT_EQ(actual.Data, ReferenceBlur(src, c.Radius).Data)
            << c.Width << "x" << c.Height << " radius " << c.Radius;
    }
}

// A 32-bit bitmap blurs its colours as a 24-bit copy of them would, and keeps
// every pixel's alpha.
TEST(GBlurColours, SameAsTwentyFourBitsAlphaKept) {
    std::uint32_t seed = 70;
    for (const auto& c : kBlurCases) {
        const TPicture colours = HarshPicture(c.Width, c.Height, ++seed);
        // Starts from a random bitmap so that every pixel has its own alpha. The loop below then
        // overwrites only the colours, with HarshPicture's.
        TBitmap32 bitmap = test::RandomBitmap(c.Width, c.Height, seed);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const std::uint8_t* s = colours.ScanLine(y) + x * 3;
                bitmap.SetPixel(x, y, Color32(s[2], s[1], s[0], AlphaOf(bitmap.Pixel(x, y))));
            }
        const TBitmap32 before = bitmap;
        GBlurColours(bitmap, c.Radius);

        const TPicture expected = ReferenceBlur(colours, c.Radius);
        int wrong = 0;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const std::uint8_t* e = expected.ScanLine(y) + x * 3;
                const std::uint8_t* s = colours.ScanLine(y) + x * 3;
                const TColor32 was = before.Pixel(x, y); // a copy that shared the pixels
                // Checks the setup: the saved copy still holds the unblurred colours in its low 24
                // bits.
                ASSERT_EQ(was & 0xFFFFFFu, Color32(s[2], s[1], s[0], 0));
                const TColor32 want = Color32(e[2], e[1], e[0], AlphaOf(was));
                // Counts every mismatch but reports only the first three per case, so a broken
                // case does not flood the output.
                if (bitmap.Pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << c.Width << "x" << c.Height << " radius " << c.Radius << " at "
                                  << x << "," << y << ": " << std::hex << bitmap.Pixel(x, y)
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0) << c.Width << "x" << c.Height << " radius " << c.Radius;
    }
}

// Each bad radius must throw and leave every pixel as it was. An empty bitmap with a valid radius
// must neither throw nor gain pixels.
TEST(GBlurColours, BadRadiusLeavesBitmap) {
    TBitmap32 bitmap = test::RandomBitmap(9, 7, 5);
    const TBitmap32 before = bitmap;
    bitmap.Bits(); // its own pixels, so a write would show
    for (double r : {0.0, -1.0, std::nan("")})
        EXPECT_THROW(GBlurColours(bitmap, r), EImageError) << r;
    EXPECT_TRUE(bitmap == before);

    TBitmap32 empty;
    GBlurColours(empty, 3.0);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace vz
