/*
 * Routes the less common picture formats by the file name's extension. Reading sends JPEG 2000 to
 * the image plug-ins after a header size check, EMF and HIPS to their own readers, and MNG, PCX,
 * WMF and the three Netpbm extensions to ImageMagick with alpha dropped. Writing first makes a
 * 24-bit copy, then sends WMF and EMF to their own writers and GIF, MNG and PCX to ImageMagick.
 * Icons go to the program's own reader first; if it declines, ImageMagick decodes them and the
 * result is packed back into the icon's indexed depth when its colours fit.
 */
#include "imaging/files/MagickFormats.h"

#include "base/FileError.h"
#include "imaging/files/EmfFormat.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/HipsFormat.h"
#include "imaging/files/IconFormat.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/Jpeg2000Header.h"
#include "imaging/files/MagickBridge.h"
#include "imaging/files/Picture24.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "imaging/files/WmfWriter.h"

#include <algorithm>

namespace vz {

namespace {

// The decoder sets up every tile's records from the header before it reads any
// data: a header beyond the limits is refused here, as every reader refuses it.
void CheckJpeg2000File(const TRegularFile& file) {
    // File errors become EImageError, so the size parser and its callers see only one kind of
    // error; the returned count is the number of bytes actually copied into `buffer`.
    const TJpeg2000Reader read = [&](std::uint64_t offset, std::uint8_t* buffer,
                                     std::size_t count) {
        TBytes bytes;
        try {
            bytes = file.Read(offset, count);
        } catch (const EFileError& e) {
            throw EImageError(e.what());
        }
        std::copy(bytes.begin(), bytes.end(), buffer);
        return bytes.size();
    };
    TJpeg2000Size size;
    // A header that cannot be parsed is not refused here and goes on to the plug-in; only a size
    // that parses and is beyond the limits stops the read.
    if (ReadJpeg2000Size(read, file.Size(), size) && !Jpeg2000SizeAcceptable(size))
        throw EImageError("Image too large");
}

} // namespace

void ReadMagickFormat(const std::string& fileName, TPicture& picture) {
    const std::string ext = ExtensionOf(fileName);
    const TImagePlugins& plugins = TImagePlugins::ProgramPlugins();
    if (ext == ".JP2" || ext == ".JPC" || ext == ".J2K") {
        if (!plugins.CanLoad(ext)) throw EUnsupportedFormatError();
        const std::unique_ptr<TRegularFile> file = OpenPictureFile(fileName);
        // The size check runs before Load, so an oversized header is refused before the decoder
        // builds its tile records.
        CheckJpeg2000File(*file);
        plugins.Load(*file, ext, picture);
        return;
    }
    // EMF and HIPS return before the coder choice, so they never reach ImageMagick.
    if (ext == ".EMF") return ReadEmf(fileName, picture);
    if (ext == ".HIPS") return ReadHips(fileName, picture);
    const char* coder = ext == ".MNG"                                       ? "MNG"
                        : ext == ".PCX"                                     ? "PCX"
                        : ext == ".WMF"                                     ? "WMF"
                        : (ext == ".PNM" || ext == ".PGM" || ext == ".PPM") ? "PNM"
                                                                            : nullptr;
    if (!coder) throw EUnsupportedFormatError();
    // WithoutAlpha gives an 8-bit palette or grey picture, or a 24-bit one.
    ReadWithMagick(fileName, coder, picture, TMagickDepth::WithoutAlpha);
}

void WriteMagickFormat(const std::string& fileName, const TPicture& picture) {
    const std::string ext = ExtensionOf(fileName);
    // Every writer receives this 24-bit copy, so the source picture's own format never reaches
    // them.
    const TPicture copy = Picture24Of(picture);
    if (ext == ".WMF") return WriteWmf(fileName, copy);
    if (ext == ".EMF") return WriteEmf(fileName, copy);
    const char* coder = ext == ".GIF"   ? "GIF"
                        : ext == ".MNG" ? "MNG"
                        : ext == ".PCX" ? "PCX"
                                        : nullptr;
    if (!coder) throw EUnsupportedFormatError();
    WriteWithMagick(fileName, coder, copy);
}

namespace {

// Bits per pixel of an icon's first image (directory entry, else its bitmap
// header); 0 when unknown.
unsigned IconBits(const TBytes& file) {
    // The first directory entry starts at byte 6, so its bit count is at 12 and its image offset
    // at 18; 22 bytes cover both. A zero count falls back to the bitmap header's count 14 bytes
    // into the image, read only when `header` is at most size minus 16, so both bytes lie in the
    // file.
    if (file.size() < 22) return 0;
    if (const unsigned bits = GetLE16(file.data() + 12)) return bits;
    const std::uint32_t header = GetLE32(file.data() + 18);
    return header <= file.size() - 16 ? GetLE16(file.data() + header + 14) : 0;
}

// The picture in the icon's own indexed depth when its colours fit it.
TPicture WithIconDepth(TPicture picture, unsigned bits) {
    // Only the indexed depths 1, 4 and 8 are rebuilt; any other depth keeps the decoded picture.
    if (bits != 1 && bits != 4 && bits != 8) return picture;
    std::vector<TColor32> palette;
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const TColor32 c = PicturePixel(picture, x, y);
            auto it = std::find(palette.begin(), palette.end(), c);
            if (it == palette.end()) {
                // One distinct colour more than the depth holds keeps the decoded picture. At 4
                // bits, for example, the 17th distinct colour stops the packing.
                if (palette.size() == (1u << bits)) return picture;
                it = palette.insert(palette.end(), c);
            }
            // Indexes are stored in raster order, so the second pass can walk the same order with
            // a single counter.
            indexes.push_back(std::uint8_t(it - palette.begin()));
        }
    TPicture indexed;
    indexed.SetSize(bits == 1   ? TPixelFormat::Bit1
                    : bits == 4 ? TPixelFormat::Bit4
                                : TPixelFormat::Bit8,
                    picture.Width, picture.Height);
    indexed.Palette = palette;
    for (int y = 0, i = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x, ++i) {
            std::uint8_t* row = indexed.ScanLine(y);
            const unsigned v = indexes[std::size_t(i)];
            if (bits == 8) row[x] = std::uint8_t(v);
            // At 4 bits an even x fills the high nibble and an odd x the low one: x = 3 goes into
            // the low nibble of row[1].
            if (bits == 4) row[x >> 1] |= std::uint8_t((x & 1) ? v : v << 4);
            // At 1 bit only index 1 sets a bit, and the leftmost pixel is the top bit: x = 10 sets
            // 0x20 in row[1].
            if (bits == 1 && v) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    return indexed;
}

} // namespace

void ReadIconFile(const std::string& fileName, TPicture& picture) {
    const TBytes file = ReadFileBytes(fileName);
    TIconFormat icon;
    icon.LoadFromBytes(file);
    // The program's own reader accepted the file, so its bitmap is taken as it stands.
    if (icon.Success) {
        picture = std::move(icon.Bitmap);
        return;
    }
    // Fallback: ImageMagick decodes the icon with alpha dropped, and the result is then put into
    // the first image's depth taken from the raw bytes.
    picture =
        WithIconDepth(DecodeWithMagick(file, "ICO", TMagickDepth::WithoutAlpha), IconBits(file));
}

} // namespace vz
