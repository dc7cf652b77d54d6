/*
 * Builds one Little CMS transform from a CMYK profile to sRGB at construction, without the
 * one-pixel cache, and applies it row by row. The constructor throws EImageError for an empty,
 * unreadable or non-CMYK profile and for a transform that cannot be made; the destructor frees the
 * transform. Any output size other than 4 is treated as 3 bytes.
 */
#include "imaging/effects/CmykConversion.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/OpenColourProfile.h"

namespace vz {

TCmykConversion::TCmykConversion(std::span<const std::uint8_t> profile, bool inverted,
                                 int outputBytes)
    : outputBytes_(outputBytes == 4 ? 4 : 3) {
    // An empty profile is passed on as null, so it fails the check below like an unreadable one.
    const TOpenColourProfile from(
        profile.empty() ? nullptr
                        : cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
    if (!from) throw EImageError("Unusable CMYK colour profile");
    if (cmsGetColorSpace(from.get()) != cmsSigCmykData)
        throw EImageError("The colour profile is not a CMYK profile");
    const TOpenColourProfile to(cmsCreate_sRGBProfile());
    transform_ = cmsCreateTransform(from.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, to.get(),
                                    outputBytes_ == 4 ? TYPE_BGRA_8 : TYPE_BGR_8, INTENT_PERCEPTUAL,
                                    cmsFLAGS_NOCACHE);
    if (!transform_) throw EImageError("The CMYK colour profile cannot be converted to sRGB");
}

TCmykConversion::~TCmykConversion() {
    cmsDeleteTransform(transform_);
}

void TCmykConversion::Row(const std::uint8_t* cmyk, std::uint8_t* out, int width) const {
    // A zero or negative width returns without calling the transform.
    if (width <= 0) return;
    cmsDoTransform(transform_, cmyk, out, cmsUInt32Number(width));
    if (outputBytes_ == 4)
        for (int x = 0; x < width; ++x)
            out[std::size_t(x) * 4 + 3] = 255; // the conversion leaves the fourth byte alone
}

} // namespace vz
