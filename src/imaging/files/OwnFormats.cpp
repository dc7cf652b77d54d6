/*
 * Reads and writes the simple uncompressed formats, chosen by upper-case extension. On reading, a
 * header reader fills a TRAW with size, layout and data offset; the sizes and data length are
 * checked; then TRAW decodes the pixels. Writing goes the other way: a header is built and TRAW
 * appends the pixels after it.
 */
#include "imaging/files/OwnFormats.h"

#include "imaging/core/ImageErrors.h"
#include "imaging/files/AliasPix.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/GimpPattern.h"
#include "imaging/files/MiffFormat.h"
#include "imaging/files/MtvFormat.h"
#include "imaging/files/PhotoshopWriter.h"

namespace vz {

namespace {

// Largest output of one 4-byte run-length packet per input byte, rounded up.
constexpr unsigned kPacketExpansion = 192;

bool ReadHeader(const std::string& ext, const TBytes& file, TRAW& raw) {
    if (ext == ".PAT") return ReadGimpPatternHeader(file, raw);
    if (ext == ".MTV") return ReadMtvHeader(file, raw);
    if (ext == ".MIF") return ReadMiffHeader(file, raw);
    if (ext == ".PIX" || ext == ".IMG") return ReadAliasPixHeader(file, raw);
    // An unknown extension is not an error here; DecodeOwnFormat then returns false without
    // raising.
    return false;
}

} // namespace

bool DecodeOwnFormat(const std::string& upperExtension, const TBytes& file, TPicture& picture) {
    TRAW raw;
    if (!ReadHeader(upperExtension, file, raw)) return false;
    CheckImageSize(raw.Width, raw.Height);
    // An offset past the end of the file gives zero available bytes instead of wrapping the
    // unsigned difference.
    const std::uint64_t available =
        file.size() > std::uint64_t(raw.DataOffset) ? file.size() - raw.DataOffset : 0;
    CheckDataPresent(raw.PixelDataSize(), available,
                     raw.Arrangement == TRAW::RunLength ? kPacketExpansion : 1, "Image data");
    raw.DecodeRaw(file);
    picture = std::move(raw.Bitmap);
    return true;
}

bool ReadOwnFormat(const std::string& fileName, TPicture& picture) {
    return DecodeOwnFormat(ExtensionOf(fileName), ReadFileBytes(fileName), picture);
}

TBytes EncodeOwnFormat(const std::string& upperExtension, const TPicture& picture) {
    TRAW raw;
    raw.Layout = TRAW::LayoutRGB;
    raw.Width = picture.Width;
    raw.Height = picture.Height;
    TBytes header;
    if (upperExtension == ".PAT") {
        header = GimpPatternHeader(picture.Width, picture.Height);
        raw.DataOffset = kGimpPatternDataOffset;
    } else if (upperExtension == ".MTV") {
        header = MtvHeader(picture.Width, picture.Height);
    } else if (upperExtension == ".MIF") {
        header = MiffHeader(picture.Width, picture.Height);
    } else if (upperExtension == ".PSD") {
        header = PhotoshopHeader(picture.Width, picture.Height);
        raw.Arrangement = TRAW::Planar;
    } else if (upperExtension != ".RAW") {
        throw EImageError("Unsupported file format");
    }
    // Only the GIMP pattern sets its own offset. For the others the pixels follow the header
    // directly; for example, the 9-byte MTV header for 640 x 480 gives offset 9.
    if (raw.DataOffset == 0) raw.DataOffset = std::int32_t(header.size());
    raw.Bitmap = picture;
    return raw.EncodeRaw(header);
}

void WriteOwnFormat(const std::string& fileName, const TPicture& picture) {
    // An empty picture writes nothing, not even an empty file.
    if (picture.Empty()) return;
    WriteFileBytes(fileName, EncodeOwnFormat(ExtensionOf(fileName), picture));
}

} // namespace vz
