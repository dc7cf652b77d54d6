// libFuzzer entry for the RLA reader: the bytes are a ".RLA" file. A refusal with
// EImageError is the expected outcome of damaged input; a crash, a sanitizer
// report, another exception, a hang or a huge allocation is a fault.

#include "imaging/core/ImageError.h"
#include "imaging/files/RlaFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vz::TPicture picture = vz::DecodeRla(vz::TBytes(data, data + size));
        if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
