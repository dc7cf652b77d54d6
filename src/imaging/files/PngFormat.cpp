#include "imaging/files/PngFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include <png.h>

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

struct TWriteGuard {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::FILE* File = nullptr;
    ~TWriteGuard() {
        png_destroy_write_struct(&Png, &Info);
        if (File) std::fclose(File);
    }
};

void Encode(const std::string& tempName, const TPicture& p) {
    const bool alpha = p.PixelFormat == TPixelFormat::Bit32;
    std::vector<png_bytep> rows(std::size_t(p.Height));
    TPngErrors errors;
    TWriteGuard guard;
    guard.File = std::fopen(tempName.c_str(), "wb");
    if (!guard.File) throw EImageError("Cannot create file \"" + tempName + "\"");
    guard.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, PngError, PngWarning);
    if (!guard.Png) throw EImageError("Out of memory writing PNG");
    guard.Info = png_create_info_struct(guard.Png);
    if (!guard.Info) throw EImageError("Out of memory writing PNG");
    if (setjmp(png_jmpbuf(guard.Png)))
        throw EImageError(std::string("Cannot write PNG: ") + errors.Message);
    png_init_io(guard.Png, guard.File);
    png_set_IHDR(guard.Png, guard.Info, png_uint_32(p.Width), png_uint_32(p.Height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(guard.Png, guard.Info);
    png_set_bgr(guard.Png);
    for (int y = 0; y < p.Height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(p.ScanLine(y));
    png_write_image(guard.Png, rows.data());
    png_write_end(guard.Png, nullptr);
    const int closed = std::fclose(guard.File);
    guard.File = nullptr;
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
