#include "support/IccProfiles.h"

#include <lcms2.h>

#include <stdexcept>

namespace vz::test {

namespace {

std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
    if (!profile) throw std::runtime_error("cannot build the test profile");
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    const bool saved = cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!saved) throw std::runtime_error("cannot save the test profile");
    return bytes;
}

std::vector<std::uint8_t> RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

} // namespace

std::vector<std::uint8_t> ProPhotoProfile() {
    return RgbProfile({0.3457, 0.3585, 1.0},
                      {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}}, 1.8);
}

std::vector<std::uint8_t> AdobeRgbProfile() {
    return RgbProfile({0.3127, 0.3290, 1.0},
                      {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 563.0 / 256.0);
}

std::vector<std::uint8_t> RaisedBlackProfile() {
    // IEC 61966-2.1 style curve with an offset: Y = X^2.2 + 0.05, so black is a dark grey.
    const double parameters[] = {2.2, 1.0, 0.0, 0.0, 0.0, 0.05, 0.05};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 5, parameters);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

std::vector<std::uint8_t> GreyProfile(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

std::vector<std::uint8_t> LabProfile() {
    return Saved(cmsCreateLab4Profile(nullptr));
}

std::vector<std::uint8_t> SrgbProfile() {
    return Saved(cmsCreate_sRGBProfile());
}

} // namespace vz::test
