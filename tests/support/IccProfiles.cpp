/*
 * Builds ICC colour profiles with Little CMS and returns them as bytes. Each public function makes
 * a profile handle and passes it to Saved, which serialises it and closes it. The CMYK profile is
 * put together by hand from a lookup table sampled through an sRGB-to-Lab transform.
 */
#include "support/IccProfiles.h"

#include <lcms2.h>

#include <stdexcept>
#include <utility>

namespace vz::test {

namespace {

// Takes ownership of `profile`: it is closed whether saving succeeds or not. A null handle means
// the builder failed.
std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
    if (!profile) throw std::runtime_error("cannot build the test profile");
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only reports the size that the second call fills.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    const bool saved = cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!saved) throw std::runtime_error("cannot save the test profile");
    return bytes;
}

std::vector<std::uint8_t> RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, double gamma) {
    // One curve serves all three channels.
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
    // A null white point gives Little CMS's default D50 Lab.
    return Saved(cmsCreateLab4Profile(nullptr));
}

namespace {

// What InkSampler needs at every grid node: the sRGB-to-Lab transform, and whether to exchange red
// and blue first.
struct TInkCargo {
    cmsHTRANSFORM ToLab;
    bool SwapRedAndBlue;
};

// CMYK to Lab by the plain ink formula, read as sRGB.
cmsInt32Number InkSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* data) {
    const auto& cargo = *static_cast<const TInkCargo*>(data);
    const double white = 65535.0;
    const double k = 1 - in[3] / white;
    // Each channel is (1 - ink) x (1 - K) on the 16-bit scale, rounded. C 0, M 65535, Y 0, K 0
    // gives (65535, 0, 65535); with K at 32768 instead, that red and blue become 32767.
    cmsUInt16Number rgb[3] = {cmsUInt16Number((1 - in[0] / white) * k * white + 0.5),
                              cmsUInt16Number((1 - in[1] / white) * k * white + 0.5),
                              cmsUInt16Number((1 - in[2] / white) * k * white + 0.5)};
    if (cargo.SwapRedAndBlue) std::swap(rgb[0], rgb[2]);
    cmsDoTransform(cargo.ToLab, rgb, out, 1);
    // Returning TRUE lets the sampling go on to the next node.
    return TRUE;
}

} // namespace

std::vector<std::uint8_t> InkFormulaCmykProfile(bool swapRedAndBlue) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    TInkCargo cargo{cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE),
                    swapRedAndBlue};
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // 17 grid points on each of the four inputs, with three outputs. The next call fills every
    // node at once, so the transform is not needed after it.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, InkSampler, &cargo, 0);
    // Identity curves around the table: the form a version 4 lookup table is stored in.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Version 4, an output device class, CMYK data and a Lab connection space: the combination
    // that the AToB0 table below maps from and to.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // AToB0 carries device CMYK to Lab, the direction a reader takes to show CMYK pixels.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    // The pipeline, the transform and the two helper profiles are released here; only `profile`
    // goes on to Saved.
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(cargo.ToLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return Saved(profile);
}

std::vector<std::uint8_t> SrgbProfile() {
    return Saved(cmsCreate_sRGBProfile());
}

} // namespace vz::test
