/*
 * Reads and writes the simple formats by upper-case extension. A per-format header reader fills a
 * TRawImage with size, data offset and arrangement; after the size and data length checks, the raw
 * engine decodes the pixels. Writing sets the raw image to the RGB layout, builds the format's
 * header and lets EncodeRaw put the pixels after it.
 */
#include "imaging/files/SimpleFormats.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/AliasPix.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/GimpPattern.h"
#include "imaging/files/MiffFormat.h"
#include "imaging/files/MtvFormat.h"
#include "imaging/files/PhotoshopWriter.h"

namespace vz {

namespace {

// Largest output of one 4-byte run-length packet per input byte, rounded up.
constexpr unsigned kPacketExpansion = 192;

// The extension must already be upper-case with its dot. Unknown ones, including ".PSD" and
// ".RAW", which are only written, give false.
bool ReadHeader(const std::string& ext, const TBytes& file, TRawImage& raw) {
    if (ext == ".PAT") return ReadGimpPatternHeader(file, raw);
    if (ext == ".MTV") return ReadMtvHeader(file, raw);
    if (ext == ".MIF") return ReadMiffHeader(file, raw);
    if (ext == ".PIX" || ext == ".IMG") return ReadAliasPixHeader(file, raw);
    return false;
}

} // namespace

bool DecodeSimpleFormat(const std::string& upperExtension, const TBytes& file, TPicture& picture) {
    TRawImage raw;
    if (!ReadHeader(upperExtension, file, raw)) return false;
    CheckImageSize(raw.Width, raw.Height);
    // Bytes after the data offset; zero when the offset lies past the end, so the subtraction
    // cannot wrap.
    const std::uint64_t available =
        file.size() > std::uint64_t(raw.DataOffset) ? file.size() - raw.DataOffset : 0;
    // Run-length data can decode to far more than it occupies, so its check gets the largest
    // packet expansion instead of 1.
    CheckDataPresent(raw.PixelDataSize(), available,
                     raw.Arrangement == TRawImage::RunLength ? kPacketExpansion : 1, "Image data");
    raw.DecodeRaw(file);
    // The picture is only replaced after every check and the decode have passed.
    picture = std::move(raw.Bitmap);
    return true;
}

bool ReadSimpleFormat(const std::string& fileName, TPicture& picture) {
    return DecodeSimpleFormat(ExtensionOf(fileName), ReadFileBytes(fileName), picture);
}

TBytes EncodeSimpleFormat(const std::string& upperExtension, const TPicture& picture) {
    TRawImage raw;
    raw.Layout = TRawImage::LayoutRGB;
    raw.Width = picture.Width;
    raw.Height = picture.Height;
    TBytes header;
    if (upperExtension == ".PAT") {
        header = GimpPatternHeader(picture.Width, picture.Height);
        // A pattern's pixels start at a fixed offset rather than right after the built header.
        raw.DataOffset = kGimpPatternDataOffset;
    } else if (upperExtension == ".MTV") {
        header = MtvHeader(picture.Width, picture.Height);
    } else if (upperExtension == ".MIF") {
        header = MiffHeader(picture.Width, picture.Height);
    } else if (upperExtension == ".PSD") {
        header = PhotoshopHeader(picture.Width, picture.Height);
        raw.Arrangement = TRawImage::Planar;
    } else if (upperExtension != ".RAW") {
        throw EImageError("Unsupported file format");
    }
    // An offset still 0 means no format set one, so the pixels follow the header directly.
    if (raw.DataOffset == 0) raw.DataOffset = std::int32_t(header.size());
    raw.Bitmap = picture;
    return raw.EncodeRaw(header);
}

void WriteSimpleFormat(const std::string& fileName, const TPicture& picture) {
    RefuseEmptyPicture(picture);
    WriteFileBytes(fileName, EncodeSimpleFormat(ExtensionOf(fileName), picture));
}

} // namespace vz
