// libFuzzer entry for the EPS preview reader: the bytes are an ".EPS" file with a
// binary header, whose TIFF preview goes to the general image library. A refusal
// with EImageError is the expected outcome of damaged input; a crash, a sanitizer
// report, another exception, a hang or a huge allocation is a fault.

#include "imaging/core/ImageError.h"
#include "imaging/files/EpsPreview.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vz::TPicture picture = vz::DecodeEpsPreview(vz::TBytes(data, data + size));
        if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
