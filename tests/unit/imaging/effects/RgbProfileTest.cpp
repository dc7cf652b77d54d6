/*
 * Checks that ProfileForRgbPixels turns grey ICC profiles of gamma 1.0, 1.8 and 2.2 into RGB
 * profiles that show the same shades, returns an RGB profile unchanged, and gives an empty result
 * for Lab, truncated, noise and empty bytes. SrgbShades runs all 256 grey levels through a Little
 * CMS transform into sRGB. SrgbLevel works out the expected sRGB level straight from the curve, so
 * the two can be compared level by level.
 */
#include "imaging/effects/RgbProfile.h"

#include "support/IccProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vz {
namespace {

// The sRGB shades Little CMS gives the 256 levels of an RGB `profile` as red = green =
// blue; each must stay grey.
std::vector<int> SrgbShades(const std::vector<std::uint8_t>& profile) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<int> shades;
    for (int level = 0; level < 256; ++level) {
        const std::uint8_t in[3] = {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
        std::uint8_t out[3] = {};
        cmsDoTransform(transform, in, out, 1);
        // Rounding may leave red and blue one level apart; only green is kept as the shade.
        EXPECT_LE(std::abs(out[0] - out[2]), 1) << "a grey stays grey at " << level;
        shades.push_back(out[1]);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return shades;
}

// The sRGB level of the light `linear` (0 to 1), worked out from the sRGB curve.
int SrgbLevel(double linear) {
    // Example: linear 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.735, which rounds to level
    // 188.
    const double encoded =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(encoded * 255));
}

TEST(RgbProfile, GreyProfilesBecomeRgbProfilesOfTheSameShades) {
    for (const double gamma : {1.0, 1.8, 2.2}) {
        SCOPED_TRACE("gamma " + std::to_string(gamma));
        const std::vector<std::uint8_t> rgb = ProfileForRgbPixels(test::GreyProfile(gamma));
        ASSERT_FALSE(rgb.empty());
        // Opening the result again shows that it parses and declares RGB data.
        cmsHPROFILE opened = cmsOpenProfileFromMem(rgb.data(), cmsUInt32Number(rgb.size()));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(cmsGetColorSpace(opened), cmsSigRgbData);
        cmsCloseProfile(opened);
        const std::vector<int> shades = SrgbShades(rgb);
        // The level raised to the gamma gives linear light, which is then encoded as sRGB; one
        // level of rounding is allowed.
        for (int level = 0; level < 256; ++level)
            EXPECT_LE(std::abs(shades[level] - SrgbLevel(std::pow(level / 255.0, gamma))), 1)
                << "level " << level;
    }
}

TEST(RgbProfile, RgbProfilesStayAndOthersAreLeftOut) {
    const std::vector<std::uint8_t> adobe = test::AdobeRgbProfile();
    EXPECT_EQ(ProfileForRgbPixels(adobe), adobe);
    // A grey profile cut in half must be rejected rather than read.
    std::vector<std::uint8_t> truncated = test::GreyProfile(2.2);
    truncated.resize(truncated.size() / 2);
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } leftOut[] = {
        {"Lab", test::LabProfile()},
        {"truncated grey", truncated},
        {"noise", std::vector<std::uint8_t>(300, 0x41)},
        {"nothing", {}},
    };
    for (const auto& c : leftOut)
        EXPECT_TRUE(ProfileForRgbPixels(c.Bytes).empty()) << c.Name;
}

} // namespace
} // namespace vz
