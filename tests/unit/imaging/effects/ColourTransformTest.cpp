/*
 * Tests the ICC conversion of 32-bit pixels, either from a tagged profile into sRGB or from sRGB
 * into a target profile, with alpha always carried through unchanged. Results are checked against
 * hand-worked values. Across a sampled colour cube they are also checked against a conversion made
 * directly with Little CMS, which confirms that the matrix-and-curves shortcut is taken only where
 * it applies. Damaged profile bytes must raise EImageError in either position. The cache tests
 * check three things: one transform is shared per profile, nothing is built when picture and
 * screen already match, and a broken profile gives null and is reported once.
 */
#include "imaging/effects/ColourTransform.h"
#include "imaging/effects/ColourTransformCache.h"

#include "imaging/core/ImageError.h"
#include "support/IccProfiles.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vz {
namespace {

// Each channel within `tolerance` of the expected one, alpha exactly.
::testing::AssertionResult Near(TColor32 actual, TColor32 expected, int tolerance) {
    // Red, green and blue bytes of the packed pixel, each compared within the tolerance; alpha is
    // compared exactly after the loop.
    const int shifts[] = {16, 8, 0};
    for (int shift : shifts)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << actual << " is not near " << expected;
    if (AlphaOf(actual) != AlphaOf(expected))
        return ::testing::AssertionFailure()
               << std::hex << actual << " has another alpha than " << expected;
    return ::testing::AssertionSuccess();
}

TEST(ColourTransform, ConvertsTaggedColoursToSrgbKeepingAlpha) {
    const auto proPhoto = test::ProPhotoProfile();
    const auto adobe = test::AdobeRgbProfile();
    const auto linearGrey = test::GreyProfile(1.0);
    // Expected values: the profiles' matrices and curves worked out by hand.
    const struct {
        const char* Name;
        const std::vector<std::uint8_t>& Profile;
        TColor32 In, Out;
    } cases[] = {
        {"ProPhoto red, clipped to the sRGB gamut", proPhoto, Color32(160, 60, 60),
         Color32(231, 0, 75)},
        {"ProPhoto red, half transparent", proPhoto, Color32(160, 60, 60, 128),
         Color32(231, 0, 75, 128)},
        {"Adobe RGB blue", adobe, Color32(100, 150, 200), Color32(66, 151, 203)},
        {"Adobe RGB red, transparent", adobe, Color32(200, 60, 40, 0), Color32(231, 57, 34, 0)},
        {"Adobe RGB white stays white", adobe, Color32(255, 255, 255), Color32(255, 255, 255)},
        {"linear grey: half the light is a lighter sRGB grey", linearGrey,
         Color32(128, 128, 128, 77), Color32(188, 188, 188, 77)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty profile stands for sRGB, just as ByLittleCms opens the built-in sRGB profile
        // for empty bytes.
        const TColourTransform transform(c.Profile, {});
        // A 3x2 bitmap of one colour, so every pixel must come out as the same expected value.
        TBitmap32 bitmap(3, 2, c.In);
        transform.Apply(bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_TRUE(Near(bitmap.Pixel(x, y), c.Out, 3));
    }
}

TEST(ColourTransform, ConvertsIntoTheTargetProfile) {
    // sRGB pixels shown on an Adobe RGB screen: the inverse of the conversion above.
    const TColourTransform transform({}, test::AdobeRgbProfile());
    TColor32 pixel = Color32(66, 151, 203);
    // The pointer-and-count overload converts the single pixel in place.
    transform.Apply(&pixel, 1);
    EXPECT_TRUE(Near(pixel, Color32(100, 150, 200), 3));
}

// What Little CMS itself makes of `pixels`, perceptual, alpha untouched.
std::vector<TColor32> ByLittleCms(const std::vector<std::uint8_t>& source,
                                  const std::vector<std::uint8_t>& target,
                                  std::vector<TColor32> pixels) {
    // Empty bytes open the built-in sRGB profile, matching how TColourTransform treats an empty
    // profile.
    const auto open = [](const std::vector<std::uint8_t>& bytes) {
        return bytes.empty() ? cmsCreate_sRGBProfile()
                             : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    };
    cmsHPROFILE from = open(source), to = open(target);
    // Pixels are read and written as four 8-bit channels in BGRA order, and cmsFLAGS_COPY_ALPHA
    // carries the alpha byte through untouched.
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    // Converted in place, so the vector passed by value becomes the result.
    cmsDoTransform(transform, pixels.data(), pixels.data(), cmsUInt32Number(pixels.size()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return pixels;
}

// Every 4th level of every channel, with varying alpha.
std::vector<TColor32> ColourCube() {
    std::vector<TColor32> pixels;
    // Steps of 4 give 64 levels per channel, so 64 * 64 * 64 = 262144 pixels; the alpha (r + g +
    // b) & 0xFF varies across them.
    for (unsigned r = 0; r < 256; r += 4)
        for (unsigned g = 0; g < 256; g += 4)
            for (unsigned b = 0; b < 256; b += 4)
                pixels.push_back(Color32(r, g, b, (r + g + b) & 0xFF));
    return pixels;
}

// Conversions between matrix-shaper profiles take a shortcut; it must give what the
// general conversion gives (a level off at most, a few more in the steepest dark end
// of a pure power curve), keep alpha, and stand aside where the profiles ask for more
// than a matrix and curves.
TEST(ColourTransform, TheShortcutGivesLittleCmsColours) {
    const auto proPhoto = test::ProPhotoProfile();
    const auto adobe = test::AdobeRgbProfile();
    const auto raisedBlack = test::RaisedBlackProfile();
    const struct {
        const char* Name;
        const std::vector<std::uint8_t>& Source;
        const std::vector<std::uint8_t>& Target;
        bool Shortcut;
    } cases[] = {
        {"ProPhoto to sRGB", proPhoto, {}, true},
        {"Adobe RGB to sRGB", adobe, {}, true},
        {"sRGB to Adobe RGB", {}, adobe, true},
        {"ProPhoto to Adobe RGB", proPhoto, adobe, true},
        {"a raised black needs black point scaling", raisedBlack, {}, false},
    };
    const std::vector<TColor32> cube = ColourCube();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TColourTransform transform(c.Source, c.Target);
        // The raised-black source must leave the shortcut and take the general path, yet still
        // meet the same tolerances.
        EXPECT_EQ(transform.UsesShortcut(), c.Shortcut);
        const std::vector<TColor32> expected = ByLittleCms(c.Source, c.Target, cube);
        std::vector<TColor32> actual = cube;
        transform.Apply(actual.data(), actual.size());
        // Pixels more than one level off must stay under cube.size() / 1000, which is 262 of the
        // 262144 cube pixels.
        std::size_t offByMore = 0;
        for (std::size_t i = 0; i < cube.size(); ++i) {
            // ASSERT ends this case at the first pixel more than 4 levels off, instead of flooding
            // the output.
            ASSERT_TRUE(Near(actual[i], expected[i], 4)) << "from " << std::hex << cube[i];
            if (!Near(actual[i], expected[i], 1)) ++offByMore;
        }
        EXPECT_LT(offByMore, cube.size() / 1000);
    }
}

TEST(ColourTransform, UnusableProfilesAreRefused) {
    std::vector<std::uint8_t> truncated = test::ProPhotoProfile();
    // Three damaged inputs: half a profile; a profile that keeps its first 128 bytes (the ICC
    // header) but has the rest overwritten with a repeating pattern; and 600 bytes of one value.
    truncated.resize(truncated.size() / 2);
    std::vector<std::uint8_t> scrambled = test::AdobeRgbProfile();
    for (std::size_t i = 128; i < scrambled.size(); ++i)
        scrambled[i] = std::uint8_t(i * 37);
    std::vector<std::uint8_t> noise(600, 0x5A);
    for (const std::vector<std::uint8_t>* bytes : {&truncated, &scrambled, &noise}) {
        // Each one must be refused both as the source and as the target.
        EXPECT_THROW(TColourTransform(*bytes, {}), EImageError);
        EXPECT_THROW(TColourTransform({}, *bytes), EImageError);
    }
}

TEST(ColourTransformCache, SharesOneConversionPerProfileAndSkipsTheTarget) {
    std::vector<std::string> problems;
    // The callback collects the reported problems, which are counted at the end.
    TColourTransformCache srgbScreen({}, [&](const std::string& p) { problems.push_back(p); });
    const auto proPhoto = test::ProPhotoProfile();
    // An untagged picture on an sRGB screen needs no conversion, so For returns null.
    EXPECT_EQ(srgbScreen.For({}), nullptr) << "untagged pictures on an sRGB screen cost nothing";
    const auto first = srgbScreen.For(proPhoto);
    ASSERT_NE(first, nullptr);
    // Asking again with equal bytes returns the same shared transform, not a new one.
    EXPECT_EQ(srgbScreen.For(proPhoto), first);
    EXPECT_NE(srgbScreen.For(test::AdobeRgbProfile()), first);

    TColourTransformCache proPhotoScreen(proPhoto);
    EXPECT_EQ(proPhotoScreen.For(proPhoto), nullptr) << "already in the screen's colours";
    const auto untagged = proPhotoScreen.For({});
    ASSERT_NE(untagged, nullptr) << "untagged pictures are sRGB, not the screen's colours";
    // This is the sRGB result of the ProPhoto case above, so converting it back should give about
    // (160, 60, 60).
    TColor32 pixel = Color32(231, 0, 75);
    untagged->Apply(&pixel, 1);
    EXPECT_TRUE(Near(pixel, Color32(160, 60, 60), 4));

    std::vector<std::uint8_t> broken = test::AdobeRgbProfile();
    // The profile is cut to 200 bytes, so it cannot be read.
    broken.resize(200);
    EXPECT_EQ(srgbScreen.For(broken), nullptr);
    // The second request must also give null without reporting again, so the problem count stays
    // at 1.
    EXPECT_EQ(srgbScreen.For(broken), nullptr);
    EXPECT_EQ(problems.size(), 1u) << "a broken profile is named once";
}

} // namespace
} // namespace vz
