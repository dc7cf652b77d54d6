/*
 * Uses Little CMS to find the RGB profile for a supplied profile. ProfileForRgbPixels opens the
 * bytes and passes an RGB profile through. For a grey profile, RgbLikeGrey builds a matrix profile
 * from the grey tone curve, and Saved turns that into bytes.
 */
#include "imaging/effects/RgbProfile.h"

#include "imaging/effects/OpenColourProfile.h"

namespace vz {

namespace {

std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only asks for the size. A failed call, a size of 0 or a
    // failed second call gives an empty vector.
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> RgbLikeGrey(cmsHPROFILE grey) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(grey, cmsSigGrayTRCTag));
    if (!curve) return {};
    cmsToneCurve* copy = cmsDupToneCurve(curve);
    if (!copy) return {};
    // The same curve on all three channels gives red = green = blue the grey's own tone.
    cmsToneCurve* curves[3] = {copy, copy, copy};
    // The connection space's own white, so that greys need no adaptation.
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const TOpenColourProfile rgb(cmsCreateRGBProfile(&white, &primaries, curves));
    // The duplicate is freed once the RGB profile has been built from it.
    cmsFreeToneCurve(copy);
    return rgb ? Saved(rgb.get()) : std::vector<std::uint8_t>();
}

} // namespace

std::vector<std::uint8_t> ProfileForRgbPixels(std::span<const std::uint8_t> profile) {
    if (profile.empty()) return {};
    const TOpenColourProfile opened(
        cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
    if (!opened) return {};
    switch (cmsGetColorSpace(opened.get())) {
    case cmsSigRgbData:
        // An RGB profile comes back as a byte copy of the input.
        return std::vector<std::uint8_t>(profile.begin(), profile.end());
    case cmsSigGrayData:
        return RgbLikeGrey(opened.get());
    default:
        return {};
    }
}

} // namespace vz
