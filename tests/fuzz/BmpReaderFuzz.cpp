// libFuzzer entry for the Windows bitmap reader: the bytes are a ".BMP" file read
// from memory. A refusal with EImageError is the expected outcome of damaged input;
// a crash, a sanitizer report, another exception, a hang or a huge allocation is a
// fault.

#include "imaging/core/ImageError.h"
#include "imaging/files/BmpFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vz::TPicture picture = vz::DecodeBmp(std::span<const std::uint8_t>(data, size));
        // Touches the last pixel: a picture smaller than its size claims shows here.
        if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
