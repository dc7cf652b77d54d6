#include "imaging/effects/ColourTransform.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/ParallelRows.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>

namespace vz {

namespace {

struct TProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

TProfile OpenProfile(std::span<const std::uint8_t> bytes, const char* role) {
    TProfile profile(bytes.empty()
                         ? cmsCreate_sRGBProfile()
                         : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (!profile) throw EImageError(std::string("Unusable ") + role + " colour profile");
    if (cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        throw EImageError(std::string("The ") + role + " colour profile is not an RGB profile");
    return profile;
}

} // namespace

TColourTransform::TColourTransform(std::span<const std::uint8_t> source,
                                   std::span<const std::uint8_t> target) {
    const TProfile from = OpenProfile(source, "picture's");
    const TProfile to = OpenProfile(target, "display's");
    // No one-pixel cache: it would make a shared conversion unsafe between threads.
    transform_ = cmsCreateTransform(from.get(), TYPE_BGRA_8, to.get(), TYPE_BGRA_8,
                                    INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
    if (!transform_) throw EImageError("The colour profiles cannot be converted into each other");
}

TColourTransform::~TColourTransform() {
    cmsDeleteTransform(transform_);
}

void TColourTransform::Apply(TColor32* pixels, std::size_t count) const {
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
