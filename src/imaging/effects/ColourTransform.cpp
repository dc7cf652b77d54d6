#include "imaging/effects/ColourTransform.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/MatrixShaperConversion.h"
#include "imaging/effects/ParallelRows.h"
#include "imaging/effects/RgbProfile.h"

#include "imaging/effects/OpenColourProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vz {

namespace {

TOpenColourProfile OpenProfile(std::span<const std::uint8_t> bytes, const char* role) {
    TOpenColourProfile profile(
        bytes.empty() ? cmsCreate_sRGBProfile()
                      : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (!profile) throw EImageError(std::string("Unusable ") + role + " colour profile");
    if (cmsGetColorSpace(profile.get()) == cmsSigGrayData) {
        // A grey picture is held as red = green = blue.
        const std::vector<std::uint8_t> rgb = ProfileForRgbPixels(bytes);
        profile.reset(rgb.empty() ? nullptr
                                  : cmsOpenProfileFromMem(rgb.data(), cmsUInt32Number(rgb.size())));
        if (!profile) throw EImageError(std::string("Unusable ") + role + " colour profile");
    }
    if (cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        throw EImageError(std::string("The ") + role + " colour profile is not an RGB profile");
    return profile;
}

} // namespace

TColourTransform::TColourTransform(std::span<const std::uint8_t> source,
                                   std::span<const std::uint8_t> target) {
    const TOpenColourProfile from = OpenProfile(source, "picture's");
    const TOpenColourProfile to = OpenProfile(target, "display's");
    // No one-pixel cache: it would make a shared conversion unsafe between threads.
    transform_ = cmsCreateTransform(from.get(), TYPE_BGRA_8, to.get(), TYPE_BGRA_8,
                                    INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
    if (!transform_) throw EImageError("The colour profiles cannot be converted into each other");
    if (auto shortcut = TMatrixShaperConversion::Between(from.get(), to.get())) {
        shortcut_ = std::make_unique<TMatrixShaperConversion>(*shortcut);
        if (!ShortcutAgrees()) shortcut_.reset();
    }
}

TColourTransform::~TColourTransform() {
    cmsDeleteTransform(transform_);
}

// The shortcut knows nothing of what else a profile may ask for (black point scaling,
// odd curves), so it is kept only where it gives what Little CMS gives on a grid of
// colours spanning the cube; the steep dark end of a pure power curve may differ by
// two levels there.
bool TColourTransform::ShortcutAgrees() const {
    constexpr int kSteps = 9, kTolerance = 2;
    std::vector<TColor32> general, quick;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b) {
                const auto level = [](int step) { return unsigned(step * 255 / (kSteps - 1)); };
                general.push_back(Color32(level(r), level(g), level(b)));
            }
    quick = general;
    ApplyGeneral(general.data(), general.size());
    shortcut_->Apply(quick.data(), quick.size());
    for (std::size_t i = 0; i < general.size(); ++i)
        for (int shift : {16, 8, 0})
            if (std::abs(int((general[i] >> shift) & 0xFF) - int((quick[i] >> shift) & 0xFF)) >
                kTolerance)
                return false;
    return true;
}

void TColourTransform::Apply(TColor32* pixels, std::size_t count) const {
    if (shortcut_)
        shortcut_->Apply(pixels, count);
    else
        ApplyGeneral(pixels, count);
}

void TColourTransform::ApplyGeneral(TColor32* pixels, std::size_t count) const {
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    for (std::size_t done = 0; done < count; done += kChunk) {
        const auto n = cmsUInt32Number(std::min(kChunk, count - done));
        cmsDoTransform(transform_, pixels + done, pixels + done, n);
    }
}

void TColourTransform::Apply(TBitmap32& bitmap) const {
    if (bitmap.Empty()) return;
    // The conversion is shared safely between threads (no one-pixel cache), so the
    // rows of a screenful are split between the cores.
    const int width = bitmap.Width();
    TColor32* bits = bitmap.Bits();
    ParallelRows(bitmap.Height(), width * 8LL, [&](int first, int last) {
        Apply(bits + std::size_t(first) * std::size_t(width),
              std::size_t(last - first) * std::size_t(width));
    });
}

} // namespace vz
