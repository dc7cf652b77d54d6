/*
 * Pulls the TIFF preview out of an EPS file's binary header and decodes it through
 * DecodeWithMagick at its stored depth; the PostScript part is never read.
 */
#include "imaging/files/EpsPreview.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/MagickBridge.h"

namespace vz {

namespace {

constexpr std::size_t kHeaderSize = 30;

} // namespace

TPicture DecodeEpsPreview(const TBytes& file) {
    if (file.size() < kHeaderSize || GetLE32(file.data()) != 0xC6D3D0C5u)
        throw EImageError("EPS file without a binary header: only the TIFF preview can be shown");
    // The preview's offset and length sit at bytes 20 and 24; 64-bit values keep offset + length
    // from wrapping.
    const std::uint64_t offset = GetLE32(file.data() + 20), length = GetLE32(file.data() + 24);
    if (length == 0 || offset == 0) throw EImageError("EPS file without a TIFF preview");
    if (offset > file.size() || length > file.size() - offset)
        throw EImageError("EPS TIFF preview: file is truncated");
    const TBytes tiff(file.begin() + std::ptrdiff_t(offset),
                      file.begin() + std::ptrdiff_t(offset + length));
    return DecodeWithMagick(tiff, "TIFF", TMagickDepth::Stored);
}

void ReadEpsPreview(const std::string& fileName, TPicture& picture) {
    picture = DecodeEpsPreview(ReadFileBytes(fileName));
}

} // namespace vz
