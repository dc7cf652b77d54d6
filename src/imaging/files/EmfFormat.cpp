/*
 * Reads an enhanced metafile by collecting its bitmap records and painting them on a white 24-bit
 * canvas the size of the header bounds, and writes a picture as a metafile holding one bitmap.
 * DecodeEmf checks the header and walks the records by their size fields. Each bitmap record
 * becomes a TPlacedBitmap through RecordBitmap and DecodeDib. Only after the walk are they painted
 * by Draw, which scales by nearest neighbour and clips through VisibleSteps. EncodeEmf computes
 * every size up front so the header can state the total.
 */
#include "imaging/files/EmfFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DibBlock.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

constexpr std::uint32_t kHeader = 1, kEof = 14, kBitBlt = 76, kStretchBlt = 77;
constexpr std::uint32_t kSetDIBitsToDevice = 80, kStretchDIBits = 81;
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// A metafile may draw a small bitmap large; its picture may hold at most this many
// pixels per byte of file.
constexpr std::uint64_t kPixelsPerFileByte = 1024;

// The fields are signed, so negative bounds and destinations keep their sign; callers widen the
// result to 64 bits before subtracting.
std::int32_t Int(const std::uint8_t* p) {
    return std::int32_t(GetLE32(p));
}

struct TPlacedBitmap {
    TPicture Bitmap;
    std::int64_t X, Y, Width, Height; // destination in the metafile's device units
};

// The bitmap of a record whose source header and bits are given by offset and size
// fields relative to the record start.
TPicture RecordBitmap(const std::uint8_t* record, std::uint32_t size, std::size_t fields) {
    // `fields` is where four 32-bit values start: header offset, header size, bits offset, bits
    // size, all relative to the record start.
    const std::uint32_t offInfo = GetLE32(record + fields), cbInfo = GetLE32(record + fields + 4);
    const std::uint32_t offBits = GetLE32(record + fields + 8),
                        cbBits = GetLE32(record + fields + 12);
    // Each range is tested as offset > size, then count > size - offset, so the unsigned sums
    // never wrap; a header under 12 bytes is refused outright.
    if (cbInfo < 12 || offInfo > size || cbInfo > size - offInfo || offBits > size ||
        cbBits > size - offBits)
        throw EImageError("EMF bitmap record: damaged");
    return DecodeDib(record + offInfo, cbInfo, record + offBits, cbBits);
}

// The steps d (0 <= d < extent) whose canvas position origin + d (or origin - d for
// a mirrored extent) lies in 0..size-1, so that drawing never walks outside the canvas.
std::pair<std::int64_t, std::int64_t> VisibleSteps(std::int64_t origin, std::int64_t extent,
                                                   std::int64_t size) {
    // The range is half open. With origin -3, extent 10 and size 5 it is 3..8, so positions 0..4
    // are drawn. Mirrored, with origin 6, extent -10 and size 5, it is 2..7, so positions 4 down
    // to 0 are drawn. Clamping gives an off-canvas bitmap an empty range.
    const std::int64_t count = std::llabs(extent);
    const std::int64_t first = extent > 0 ? -origin : origin - (size - 1);
    const std::int64_t last = extent > 0 ? size - origin : origin + 1;
    return {std::clamp<std::int64_t>(first, 0, count), std::clamp<std::int64_t>(last, 0, count)};
}

void Draw(TPicture& canvas, std::int64_t left, std::int64_t top, const TPlacedBitmap& placed) {
    if (placed.Width == 0 || placed.Height == 0) return;
    const TPicture& bitmap = placed.Bitmap;
    const std::int64_t w = std::llabs(placed.Width), h = std::llabs(placed.Height);
    const auto [firstRow, endRow] = VisibleSteps(placed.Y - top, placed.Height, canvas.Height);
    const auto [firstColumn, endColumn] = VisibleSteps(placed.X - left, placed.Width, canvas.Width);
    for (std::int64_t dy = firstRow; dy < endRow; ++dy) {
        const std::int64_t y = placed.Y - top + (placed.Height < 0 ? -dy : dy);
        // Nearest neighbour: a 2-row bitmap drawn 4 rows high uses row 0 for dy 0 and 1 and row 1
        // for dy 2 and 3. With a negative height, y walks upward while sy walks down the source.
        const int sy = int(dy * bitmap.Height / h);
        std::uint8_t* row = canvas.ScanLine(int(y));
        for (std::int64_t dx = firstColumn; dx < endColumn; ++dx) {
            const std::int64_t x = placed.X - left + (placed.Width < 0 ? -dx : dx);
            const TColor32 c = PicturePixel(bitmap, int(dx * bitmap.Width / w), sy);
            // The canvas stores blue first; alpha is dropped, and a later bitmap overwrites an
            // earlier one.
            row[3 * x] = std::uint8_t(BlueOf(c));
            row[3 * x + 1] = std::uint8_t(GreenOf(c));
            row[3 * x + 2] = std::uint8_t(RedOf(c));
        }
    }
}

void PutRect(TBytes& out, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    for (std::int32_t v : {l, t, r, b})
        PutLE32(out, std::uint32_t(v));
}

} // namespace

TPicture DecodeEmf(const TBytes& file) {
    if (file.size() < 88 || GetLE32(file.data()) != kHeader ||
        GetLE32(file.data() + 40) != kSignature)
        throw EImageError("Not an enhanced metafile");
    // The bounds are inclusive, so left 0 and right 99 give a width of 100; 64-bit arithmetic
    // keeps right - left from overflowing.
    const std::int64_t left = Int(file.data() + 8), top = Int(file.data() + 12);
    const std::int64_t right = Int(file.data() + 16), bottom = Int(file.data() + 20);
    const std::int64_t width = right - left + 1, height = bottom - top + 1;
    CheckImageSize(width, height);
    // A 10,000-byte file allows at most 10,240,000 pixels, so bounds of 4000 by 3000 are refused.
    if (std::uint64_t(width) * std::uint64_t(height) > file.size() * kPixelsPerFileByte)
        throw EImageError("EMF bounds: the file is too small for a picture of this size");

    std::vector<TPlacedBitmap> bitmaps;
    std::size_t pos = 0;
    while (pos + 8 <= file.size()) {
        const std::uint8_t* r = file.data() + pos;
        const std::uint32_t type = GetLE32(r), size = GetLE32(r + 4);
        // A size of at least 8 always moves pos forward, so the walk ends; a size past the end is
        // an error rather than a read outside the file.
        if (size < 8 || size % 4 != 0 || size > file.size() - pos)
            throw EImageError("EMF record: file is truncated");
        if (type == kEof) break;
        // Each minimum size covers the last field read. The destination position is read at 24 and
        // 28, and the source fields start at 48. The extent is read at 72 and 76 here, or at 40
        // and 44 for SetDIBitsToDevice.
        if (type == kStretchDIBits && size >= 80) {
            bitmaps.push_back(
                {RecordBitmap(r, size, 48), Int(r + 24), Int(r + 28), Int(r + 72), Int(r + 76)});
        } else if (type == kSetDIBitsToDevice && size >= 76) {
            bitmaps.push_back(
                {RecordBitmap(r, size, 48), Int(r + 24), Int(r + 28), Int(r + 40), Int(r + 44)});
        } else if ((type == kBitBlt && size >= 100) || (type == kStretchBlt && size >= 108)) {
            // BitBlt and StretchBlt keep their source fields from 84 on; a zero header offset or
            // bits offset means the record paints without a bitmap and is skipped.
            if (GetLE32(r + 84) != 0 && GetLE32(r + 92) != 0) // a source bitmap is present
                bitmaps.push_back({RecordBitmap(r, size, 84), Int(r + 24), Int(r + 28), Int(r + 32),
                                   Int(r + 36)});
        }
        pos += size;
    }
    if (bitmaps.empty())
        throw EImageError("EMF file without a bitmap: vector drawings are not supported");

    TPicture canvas;
    canvas.SetSize(TPixelFormat::Bit24, int(width), int(height));
    std::fill(canvas.Data.begin(), canvas.Data.end(), 0xFF);
    // Painted in file order, each shifted by the bounds' top-left corner into canvas coordinates.
    for (const TPlacedBitmap& placed : bitmaps)
        Draw(canvas, left, top, placed);
    return canvas;
}

void ReadEmf(const std::string& fileName, TPicture& picture) {
    picture = DecodeEmf(ReadFileBytes(fileName));
}

TBytes EncodeEmf(const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    const TBytes info = Dib24Header(picture), bits = Dib24Bits(picture);
    const std::int32_t w = picture.Width, h = picture.Height;
    constexpr std::int32_t kDevicePixels = 960, kDeviceMillimeters = 254; // exactly 96 dpi
    const std::uint32_t bitmapRecord = 80 + std::uint32_t(info.size() + bits.size());
    // The total is the 108-byte header, the bitmap record and the 20-byte end record. The bitmap
    // record is 80 bytes of fixed fields, then the bitmap header, then the rows.
    const std::uint32_t total = 108 + bitmapRecord + 20;

    TBytes out;
    out.reserve(total);
    PutLE32(out, kHeader);
    PutLE32(out, 108);
    PutRect(out, 0, 0, w - 1, h - 1);
    // The frame in 0.01 mm at 96 dpi, inclusive.
    PutRect(out, 0, 0, std::int32_t(std::int64_t(w) * 2540 / 96) - 1,
            std::int32_t(std::int64_t(h) * 2540 / 96) - 1);
    PutLE32(out, kSignature);
    PutLE32(out, 0x10000);
    PutLE32(out, total);
    PutLE32(out, 3); // records
    PutLE16(out, 1); // handles (the reserved zero handle)
    PutLE16(out, 0);
    PutLE32(out, 0); // no description
    PutLE32(out, 0);
    PutLE32(out, 0); // no palette
    PutLE32(out, std::uint32_t(kDevicePixels));
    PutLE32(out, std::uint32_t(kDevicePixels));
    PutLE32(out, std::uint32_t(kDeviceMillimeters));
    PutLE32(out, std::uint32_t(kDeviceMillimeters));
    PutLE32(out, 0); // no pixel format
    PutLE32(out, 0);
    PutLE32(out, 0); // not OpenGL
    PutLE32(out, std::uint32_t(kDeviceMillimeters * 1000));
    PutLE32(out, std::uint32_t(kDeviceMillimeters * 1000));

    PutLE32(out, kStretchDIBits);
    PutLE32(out, bitmapRecord);
    PutRect(out, 0, 0, w - 1, h - 1);
    for (std::int32_t v : {0, 0, 0, 0, w, h})
        PutLE32(out, std::uint32_t(v)); // dest x, y, src x, y, w, h
    // The bitmap header follows the fixed fields directly and the rows follow the header, which is
    // how RecordBitmap reads them back.
    PutLE32(out, 80);
    PutLE32(out, std::uint32_t(info.size()));
    PutLE32(out, 80 + std::uint32_t(info.size()));
    PutLE32(out, std::uint32_t(bits.size()));
    PutLE32(out, 0); // DIB_RGB_COLORS
    PutLE32(out, kSrcCopy);
    PutLE32(out, std::uint32_t(w));
    PutLE32(out, std::uint32_t(h));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bits.begin(), bits.end());

    PutLE32(out, kEof);
    PutLE32(out, 20);
    PutLE32(out, 0);  // no palette entries
    PutLE32(out, 16); // offset of the (empty) palette
    PutLE32(out, 20);
    return out;
}

void WriteEmf(const std::string& fileName, const TPicture& picture) {
    WriteFileBytes(fileName, EncodeEmf(picture));
}

} // namespace vz
