// Feeds arbitrary bytes to the readers on the PNG, GIF and TIFF libraries: the
// first byte picks the reader, the rest is the file. A refusal with EImageError is
// the expected outcome of bad input; anything else is a finding.

#include "MemoryFile.h"
#include "imaging/core/ImageError.h"
#include "imaging/files/GifFormat.h"
#include "imaging/files/PngFormat.h"
#include "imaging/files/TiffFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const vz::fuzz::TMemoryFile file(bytes + 1, size - 1);
    if (!file.Ok()) return 0;
    vz::TPicture picture;
    try {
        switch (bytes[0] % 3) {
        case 0:
            vz::ReadPng(file.Name(), picture);
            break;
        case 1:
            vz::ReadGif(file.Name(), picture);
            break;
        default:
            vz::ReadTiff(file.Name(), picture);
            break;
        }
        if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
