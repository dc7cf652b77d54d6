// Feeds arbitrary bytes to the general image library through the program's header
// checks, as every extension it serves reaches it: the first byte picks the coder,
// the rest is the file. A refusal with EImageError is the expected outcome of bad
// input; a crash, a sanitizer report, a hang or a huge allocation is a finding.

#include "imaging/core/ImageError.h"
#include "imaging/files/MagickBridge.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kCoders[] = {"SUN", "TGA", "PCX", "SGI", "PSD", "PNM",
                               "PCD", "CUT", "MNG", "WMF", "ICO"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const char* coder = kCoders[bytes[0] % (sizeof kCoders / sizeof kCoders[0])];
    try {
        const vz::TPicture picture = vz::DecodeWithMagick(
            vz::TBytes(bytes + 1, bytes + size), coder,
            bytes[0] & 0x80 ? vz::TMagickDepth::Stored : vz::TMagickDepth::WithoutAlpha);
        if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
