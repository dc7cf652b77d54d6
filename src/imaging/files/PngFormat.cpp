#include "imaging/files/PngFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include <png.h>
#include <zlib.h>

namespace vz {

namespace {

// Deflate cannot shrink data by more than about 1032:1, so a file of n bytes
// cannot justify more than this many times n bytes of image rows.
constexpr std::uint64_t kMaxInflateRatio = 1100;

struct TPngErrors {
    char Message[256] = {};
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<TPngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->Message, sizeof errors->Message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct TMemoryInput {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<TMemoryInput*>(png_get_io_ptr(png));
    if (input->Bytes.size() - input->At < count) png_error(png, "the file is truncated");
    std::memcpy(out, input->Bytes.data() + input->At, count);
    input->At += count;
}

struct TReadGuard {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TReadGuard() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

std::vector<TColor32> GreyPalette(int bitDepth) {
    const unsigned count = 1u << bitDepth;
    std::vector<TColor32> palette(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned v = i * 255 / (count - 1);
        palette[i] = Color32(v, v, v);
    }
    return palette;
}

// 2-bit indices (one per byte after unpacking) packed into the 4-bit format.
void PackToNibbles(const TPicture& unpacked, TPicture& picture) {
    for (int y = 0; y < unpacked.Height; ++y) {
        const std::uint8_t* s = unpacked.ScanLine(y);
        std::uint8_t* d = picture.ScanLine(y);
        for (int x = 0; x < unpacked.Width; ++x)
            d[x >> 1] |= std::uint8_t((x & 1) ? s[x] & 0x0F : s[x] << 4);
    }
}

TPixelFormat GreyFormat(int bitDepth) {
    return bitDepth == 1   ? TPixelFormat::Bit1
           : bitDepth <= 4 ? TPixelFormat::Bit4
                           : TPixelFormat::Bit8;
}

// Chooses the picture's format and sets up libpng's transformations for it;
// `stored` gets the file's depth when the picture is widened to keep transparency.
TPixelFormat PrepareTransforms(png_structp png, png_infop info, std::vector<TColor32>& palette,
                               std::optional<TPixelFormat>& stored) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || transparency) {
            // Transparency is kept by widening to 32-bit; the label keeps the grey depth.
            if (transparency) png_set_tRNS_to_alpha(png);
            png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
            png_set_bgr(png);
            stored = GreyFormat(bitDepth);
            return TPixelFormat::Bit32;
        }
        if (bitDepth == 2) png_set_packing(png);
        palette = GreyPalette(bitDepth >= 8 ? 8 : bitDepth);
        return GreyFormat(bitDepth);
    case PNG_COLOR_TYPE_PALETTE:
        if (transparency) {
            png_set_palette_to_rgb(png);
            png_set_tRNS_to_alpha(png);
            png_set_bgr(png);
            return TPixelFormat::Bit32;
        } else {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            palette.assign(std::size_t(1) << bitDepth, 0xFF000000u);
            for (int i = 0; i < count && i < int(palette.size()); ++i)
                palette[i] = Color32(entries[i].red, entries[i].green, entries[i].blue);
            if (bitDepth == 2) png_set_packing(png);
            return bitDepth == 1   ? TPixelFormat::Bit1
                   : bitDepth <= 4 ? TPixelFormat::Bit4
                                   : TPixelFormat::Bit8;
        }
    case PNG_COLOR_TYPE_RGB:
        png_set_bgr(png);
        if (!transparency) return TPixelFormat::Bit24;
        png_set_tRNS_to_alpha(png);
        return TPixelFormat::Bit32;
    default: // RGB with alpha
        png_set_bgr(png);
        return TPixelFormat::Bit32;
    }
}

// The state of one decoding; everything with a destructor lives here, created
// before setjmp, so a jump out of libpng skips no destructor.
struct TPngRead {
    TPicture Picture;
    TPicture Unpacked;
    std::vector<png_bytep> Rows;
    TPngErrors Errors;
    TMemoryInput Input;
    TReadGuard Guard;
};

// The libpng calls; an error inside them jumps back to Decode.
[[gnu::noinline]] void ReadAll(TPngRead& r) {
    png_structp png = r.Guard.Png;
    png_infop info = r.Guard.Info;
    png_set_read_fn(png, &r.Input, ReadFromMemory);
    png_read_info(png, info);
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &profileName, &profileCompression, &profile, &profileLength))
        r.Picture.IccProfile = CheckedIccProfile({profile, profileLength});
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    CheckImageSize(width, height);
    if (std::uint64_t(png_get_rowbytes(png, info)) * height >
        kMaxInflateRatio * r.Input.Bytes.size())
        throw EImageError("Invalid PNG file: the data is too short for a " + std::to_string(width) +
                          " x " + std::to_string(height) + " image");
    const int bitDepth = png_get_bit_depth(png, info);
    const TPixelFormat format =
        PrepareTransforms(png, info, r.Picture.Palette, r.Picture.StoredFormat);
    png_read_update_info(png, info);
    // 2-bit indices are unpacked to bytes and packed into the 4-bit format after.
    const bool twoBit = bitDepth == 2 && format == TPixelFormat::Bit4;
    r.Picture.SetSize(format, int(width), int(height)); // keeps the palette
    TPicture& target = twoBit ? r.Unpacked : r.Picture;
    if (twoBit) r.Unpacked.SetSize(TPixelFormat::Bit8, int(width), int(height));
    if (png_get_rowbytes(png, info) != target.Stride())
        throw EImageError("Invalid PNG file: unexpected row layout");
    r.Rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        r.Rows[y] = target.ScanLine(int(y));
    png_read_image(png, r.Rows.data());
    png_read_end(png, nullptr);
    if (twoBit) PackToNibbles(r.Unpacked, r.Picture);
}

TPicture Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw EImageError("Invalid PNG file: the file is empty");
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw EImageError("Invalid PNG file: missing PNG signature");
    TPngRead r;
    r.Input = {bytes, 0};
    r.Guard.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.Errors, PngError, PngWarning);
    if (!r.Guard.Png) throw EImageError("Out of memory reading PNG");
    r.Guard.Info = png_create_info_struct(r.Guard.Png);
    if (!r.Guard.Info) throw EImageError("Out of memory reading PNG");
    if (setjmp(png_jmpbuf(r.Guard.Png)))
        throw EImageError(std::string("Invalid PNG file: ") + r.Errors.Message);
    ReadAll(r);
    return std::move(r.Picture);
}

// How the rows are filtered and deflated. Photographs and other grainy pictures
// leave deflate almost no repeated strings to find: searching for them takes most
// of the writing time and even costs a little size against coding the Paeth-filtered
// bytes with runs and Huffman codes alone (Z_RLE), which is several times faster.
// Drawings, text and dithered pictures are the opposite: without strings they
// grow several times over, so they keep libpng's adaptive filters and zlib's
// default search.
struct TPacking {
    int Filters = PNG_ALL_FILTERS;
    int Level = Z_DEFAULT_COMPRESSION;
    int Strategy = Z_FILTERED;
};

constexpr TPacking kRunsOnly{PNG_FILTER_PAETH, Z_DEFAULT_COMPRESSION, Z_RLE};
constexpr TPacking kStringSearch{};
// A quick string search, as a yardstick for what the strings are worth.
constexpr TPacking kQuickStringSearch{PNG_ALL_FILTERS, 1, Z_DEFAULT_STRATEGY};

// Below this many pixels the choice is not worth its probe.
constexpr std::int64_t kSmallPicture = 1 << 16;
// The probe packs this many bands of this many rows, spread over the picture.
constexpr int kProbeBands = 8;
constexpr int kProbeBandRows = 8;
// Runs only must beat the quick search by this factor on the probe, so that a
// picture on which strings pay even a little keeps the full search.
constexpr double kRunsMargin = 0.9;

struct TWriteGuard {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TWriteGuard() { png_destroy_write_struct(&Png, &Info); }
    // libpng's writer reporting into `errors`; the caller still sets its jump.
    void Create(TPngErrors& errors) {
        Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
        if (!Png) throw EImageError("Out of memory writing PNG");
        Info = png_create_info_struct(Png);
        if (!Info) throw EImageError("Out of memory writing PNG");
    }
};

void SetUpWrite(png_structp png, png_infop info, const TPicture& p, int height,
                const TPacking& packing) {
    const bool alpha = p.PixelFormat == TPixelFormat::Bit32;
    png_set_IHDR(png, info, png_uint_32(p.Width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, packing.Filters);
    png_set_compression_level(png, packing.Level);
    png_set_compression_strategy(png, packing.Strategy);
    png_write_info(png, info);
    png_set_bgr(png);
}

void CountBytes(png_structp png, png_bytep, png_size_t count) {
    *static_cast<std::uint64_t*>(png_get_io_ptr(png)) += count;
}

void NoFlush(png_structp) {}

// The size of the PNG of `rows` packed as `packing` says; the bytes go nowhere.
std::uint64_t PackedSize(const TPicture& p, const std::vector<png_bytep>& rows,
                         const TPacking& packing) {
    std::uint64_t size = 0;
    TPngErrors errors;
    TWriteGuard guard;
    guard.Create(errors);
    if (setjmp(png_jmpbuf(guard.Png)))
        throw EImageError(std::string("Cannot write PNG: ") + errors.Message);
    png_set_write_fn(guard.Png, &size, CountBytes, NoFlush);
    SetUpWrite(guard.Png, guard.Info, p, int(rows.size()), packing);
    png_write_rows(guard.Png, const_cast<png_bytepp>(rows.data()), png_uint_32(rows.size()));
    png_write_end(guard.Png, nullptr);
    return size;
}

// Packs a few bands of the picture both ways and keeps runs only when they win
// clearly.
TPacking ChoosePacking(const TPicture& p) {
    if (std::int64_t(p.Width) * p.Height < kSmallPicture) return kStringSearch;
    std::vector<png_bytep> rows;
    const int bands = std::max(1, std::min(kProbeBands, p.Height / kProbeBandRows));
    for (int band = 0; band < bands; ++band) {
        const int top =
            int(std::int64_t(p.Height - kProbeBandRows) * band / std::max(1, bands - 1));
        for (int y = top; y < std::min(p.Height, top + kProbeBandRows); ++y)
            rows.push_back(const_cast<png_bytep>(p.ScanLine(y)));
    }
    const double runs = double(PackedSize(p, rows, kRunsOnly));
    const double strings = double(PackedSize(p, rows, kQuickStringSearch));
    return runs <= kRunsMargin * strings ? kRunsOnly : kStringSearch;
}

struct TFileGuard {
    std::FILE* File = nullptr;
    ~TFileGuard() {
        if (File) std::fclose(File);
    }
};

void Encode(const std::string& tempName, const TPicture& p) {
    const TPacking packing = ChoosePacking(p);
    std::vector<png_bytep> rows(std::size_t(p.Height));
    for (int y = 0; y < p.Height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(p.ScanLine(y));
    TPngErrors errors;
    TFileGuard file; // closed after libpng is done with it
    TWriteGuard guard;
    file.File = std::fopen(tempName.c_str(), "wb");
    if (!file.File) throw EImageError("Cannot create file \"" + tempName + "\"");
    guard.Create(errors);
    if (setjmp(png_jmpbuf(guard.Png)))
        throw EImageError(std::string("Cannot write PNG: ") + errors.Message);
    png_init_io(guard.Png, file.File);
    SetUpWrite(guard.Png, guard.Info, p, p.Height, packing);
    png_write_image(guard.Png, rows.data());
    png_write_end(guard.Png, nullptr);
    const int closed = std::fclose(file.File);
    file.File = nullptr;
    if (closed != 0) throw EImageError("Cannot write file \"" + tempName + "\"");
}

} // namespace

void ReadPng(const std::string& fileName, TPicture& picture) {
    picture = Decode(ReadFileBytes(fileName));
}

void WritePng(const std::string& fileName, const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    TPicture converted;
    const TPicture* p = &picture;
    if (picture.PixelFormat != TPixelFormat::Bit24 && picture.PixelFormat != TPixelFormat::Bit32) {
        converted = picture;
        NormalizeTo24Or32(converted);
        p = &converted;
    }
    WriteThroughTempFile(fileName, [&](const std::string& tempName) { Encode(tempName, *p); });
}

} // namespace vz
