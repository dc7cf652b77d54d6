// libFuzzer entry for a picture's embedded colour profile: the bytes are the profile
// of a picture shown on an sRGB screen, the profile of the screen for an sRGB picture
// and the profile of a CMYK JPEG read into sRGB; every conversion that can be built
// converts a ramp of colours. An EImageError for an unusable profile is an accepted
// outcome; a crash, a sanitizer report, another exception or a huge allocation is a
// fault.

#include "imaging/core/ImageError.h"
#include "imaging/effects/CmykConversion.h"
#include "imaging/effects/ColourTransform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

void ConvertRamp(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target) {
    try {
        const vz::TColourTransform transform(source, target);
        std::vector<vz::TColor32> pixels;
        for (unsigned level = 0; level < 256; level += 5)
            pixels.push_back(vz::Color32(level, 255 - level, level / 2, level));
        transform.Apply(pixels.data(), pixels.size());
    } catch (const vz::EImageError&) {
    }
}

void ConvertInks(std::span<const std::uint8_t> profile) {
    try {
        const vz::TCmykConversion conversion(profile, profile.size() % 2 == 0, 4);
        std::vector<std::uint8_t> inks, out(52 * 4);
        for (unsigned level = 0; level < 256; level += 5)
            inks.insert(inks.end(), {std::uint8_t(level), std::uint8_t(255 - level),
                                     std::uint8_t(level / 2), std::uint8_t(level / 3)});
        conversion.Row(inks.data(), out.data(), int(inks.size() / 4));
    } catch (const vz::EImageError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0; // an empty profile means sRGB, not a profile to check
    const std::span<const std::uint8_t> bytes(data, size);
    ConvertRamp(bytes, {});
    ConvertRamp({}, bytes);
    ConvertInks(bytes);
    return 0;
}
