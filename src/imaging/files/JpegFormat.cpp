#include "imaging/files/JpegFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/CmykConversion.h"
#include "imaging/effects/Orientation.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include <jerror.h>
#include <jpeglib.h>

namespace vz {

namespace {

// libjpeg reports errors through this manager: the message is kept and control
// jumps back to the setjmp of the running call, which raises it as EImageError.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Warnings are quiet, except that a file ending before its image data is complete
// is an error: a truncated file must not load as a partly grey picture.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

void InstallErrors(TJpegErrors& errors) {
    jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = ErrorExit;
    errors.Manager.emit_message = EmitMessage;
    errors.Manager.output_message = [](j_common_ptr) {};
}

// Frees the library's state however the call ends.
struct TDecompressGuard {
    jpeg_decompress_struct* Info;
    ~TDecompressGuard() { jpeg_destroy_decompress(Info); }
};
struct TCompressGuard {
    jpeg_compress_struct* Info;
    unsigned char** Buffer;
    ~TCompressGuard() {
        jpeg_destroy_compress(Info);
        std::free(*Buffer);
    }
};

// Adobe CMYK/YCCK files store inverted ink values. `step` is 3 for blue, green,
// red rows and 4 for the bitmap's words, whose fourth byte becomes opaque alpha.
void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted, int step) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += step) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = std::uint8_t((y * k + 127) / 255);
        bgr[1] = std::uint8_t((m * k + 127) / 255);
        bgr[2] = std::uint8_t((c * k + 127) / 255);
        if (step == 4) bgr[3] = 255;
    }
}

// Where the decoded rows go: `Row(y)` is row y of the target, `Step` its bytes per pixel.
struct TRowTarget {
    std::uint8_t* Bits = nullptr;
    std::size_t Stride = 0;
    int Step = 3;
    std::uint8_t* Row(int y) const { return Bits + Stride * std::size_t(y); }
};

constexpr int kBandRows = TUprightPlacer::kLine;

// Decodes the rows into `target`; with a placer, `target` holds one band of rows at a
// time (from its first row) and each full band is placed upright: libjpeg hands out a
// row or two per call, too few to fill the cache lines a turned band writes.
// CMYK rows go through `profiled` when the file's profile could be used.
void ReadRows(jpeg_decompress_struct& info, const TRowTarget& target, bool cmyk,
              std::vector<std::uint8_t>& cmykRow, const TCmykConversion* profiled,
              TUprightPlacer* placer = nullptr) {
    const int width = int(info.output_width), height = int(info.output_height);
    if (cmyk) cmykRow.resize(std::size_t(width) * 4);
    JSAMPROW rows[kBandRows];
    int bandFirst = 0;
    while (info.output_scanline < info.output_height) {
        const int first = int(info.output_scanline);
        const auto row = [&](int y) { return target.Row(placer ? y - bandFirst : y); };
        const int bandEnd = placer ? std::min(height, bandFirst + kBandRows) : height;
        if (cmyk) {
            rows[0] = cmykRow.data();
            jpeg_read_scanlines(&info, rows, 1);
            if (profiled)
                profiled->Row(cmykRow.data(), row(first), width);
            else
                CmykRowToBgr(cmykRow.data(), row(first), width, info.saw_Adobe_marker, target.Step);
        } else {
            const int count = std::min<int>(kBandRows, bandEnd - first);
            for (int i = 0; i < count; ++i)
                rows[i] = row(first + i);
            jpeg_read_scanlines(&info, rows, JDIMENSION(count));
        }
        if (placer && int(info.output_scanline) >= bandEnd) {
            placer->Place(reinterpret_cast<const TColor32*>(target.Row(0)), bandFirst,
                          bandEnd - bandFirst);
            bandFirst = bandEnd;
        }
    }
}

// The conversion of a CMYK file's profile; its pixels then come out in sRGB, so the
// picture keeps no profile. Without a usable one the plain ink formula is used.
std::unique_ptr<TCmykConversion> CmykConversion(TPicture& picture,
                                                const jpeg_decompress_struct& info, int step) {
    try {
        auto conversion =
            std::make_unique<TCmykConversion>(picture.IccProfile, info.saw_Adobe_marker != 0, step);
        picture.IccProfile.clear();
        return conversion;
    } catch (const EImageError& e) {
        std::cerr << "Ignoring the colour profile of a CMYK JPEG: " << e.what() << '\n';
        return nullptr;
    }
}

// Decodes into a picture of the file's own depth or, given `bitmap`, straight into
// that bitmap: libjpeg writes the bitmap's blue, green, red, alpha bytes itself, so a
// photo never passes through a 24-bit copy. With a bitmap the picture returned
// describes the file (depth, size, palette, profile) without pixels.
TPicture Decode(std::span<const std::uint8_t> bytes, TBitmap32* bitmap, int orientation = 1) {
    if (bytes.empty()) throw EImageError("Invalid JPEG file: the file is empty");
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        throw EImageError("Invalid JPEG file: missing start-of-image marker");
    // Everything with a destructor exists before setjmp, so the jump skips none.
    TPicture picture;
    std::vector<std::uint8_t> cmykRow;
    TBitmap32 band;
    std::optional<TUprightPlacer> placer;
    std::unique_ptr<TCmykConversion> profiled;
    jpeg_decompress_struct info{};
    TJpegErrors errors;
    InstallErrors(errors);
    info.err = &errors.Manager;
    TDecompressGuard guard{&info};
    if (setjmp(errors.Jump)) throw EImageError(std::string("Invalid JPEG file: ") + errors.Message);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    KeepJpegIccSegments(info);
    jpeg_read_header(&info, TRUE);
    picture.IccProfile = JpegIccProfile(info);
    CheckJpegJustified(info.image_width, info.image_height, info.arith_code, bytes.size());
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        info.out_color_space = JCS_CMYK;
    else if (bitmap)
        info.out_color_space = JCS_EXT_BGRA; // alpha comes out as 255
    else
        info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    const TPixelFormat format = grey ? TPixelFormat::Bit8 : TPixelFormat::Bit24;
    if (grey) {
        picture.Palette.resize(256);
        for (unsigned i = 0; i < 256; ++i)
            picture.Palette[i] = Color32(i, i, i);
    }
    TRowTarget target;
    if (bitmap) {
        picture.PixelFormat = format;
        picture.Width = width;
        picture.Height = height;
        if (IsValidOrientation(orientation) && orientation != 1) {
            placer.emplace(width, height, orientation, *bitmap);
            band.SetSizeUninitialised(width, kBandRows);
            target = {reinterpret_cast<std::uint8_t*>(band.Bits()), std::size_t(width) * 4, 4};
        } else {
            bitmap->SetSizeUninitialised(width, height);
            target = {reinterpret_cast<std::uint8_t*>(bitmap->Bits()), std::size_t(width) * 4, 4};
        }
    } else {
        picture.SetSizeUninitialised(format, width, height);
        target = {picture.Data.data(), picture.Stride(), 3};
    }
    if (cmyk && !picture.IccProfile.empty()) profiled = CmykConversion(picture, info, target.Step);
    ReadRows(info, target, cmyk, cmykRow, profiled.get(), placer ? &*placer : nullptr);
    jpeg_finish_decompress(&info);
    return picture;
}

// Rows of the source in a layout libjpeg takes as it is.
struct TEncodeSource {
    int Width = 0;
    int Height = 0;
    J_COLOR_SPACE Space = JCS_EXT_BGR;
    int Components = 3;
    const std::uint8_t* Bits = nullptr;
    std::size_t Stride = 0;
};

std::vector<std::uint8_t> Encode(const TEncodeSource& source, int quality, bool progressive) {
    if (source.Width <= 0 || source.Height <= 0) throw EImageError("Cannot write an empty picture");
    std::vector<std::uint8_t> out;
    jpeg_compress_struct info{};
    TJpegErrors errors;
    InstallErrors(errors);
    info.err = &errors.Manager;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    TCompressGuard guard{&info, &buffer};
    if (setjmp(errors.Jump)) throw EImageError(std::string("Cannot write JPEG: ") + errors.Message);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.Width);
    info.image_height = JDIMENSION(source.Height);
    info.input_components = source.Components;
    info.in_color_space = source.Space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.Bits + source.Stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    return out;
}

} // namespace

void CheckJpegJustified(std::uint32_t width, std::uint32_t height, bool arithmeticCoded,
                        std::size_t fileBytes) {
    // Pixels one byte of entropy-coded data can stand for at most: Huffman coding
    // needs at least one bit per 8x8 block of the full-resolution component;
    // arithmetic coding can go far below that, so it gets a looser bound.
    constexpr std::uint64_t kHuffmanPixelsPerByte = 512;
    constexpr std::uint64_t kArithmeticPixelsPerByte = 32768;
    CheckImageSize(width, height);
    const std::uint64_t perByte =
        arithmeticCoded ? kArithmeticPixelsPerByte : kHuffmanPixelsPerByte;
    if (std::uint64_t(width) * height > perByte * fileBytes)
        throw EImageError("Invalid JPEG file: the data is too short for a " +
                          std::to_string(width) + " x " + std::to_string(height) + " image");
}

TPicture DecodeJpeg(std::span<const std::uint8_t> bytes) {
    return Decode(bytes, nullptr);
}

TPicture DecodeJpegInto(std::span<const std::uint8_t> bytes, TBitmap32& bitmap, int orientation) {
    return Decode(bytes, &bitmap, orientation);
}

void ReadJpeg(const std::string& fileName, TPicture& picture) {
    picture = Decode(ReadFileBuffer(fileName), nullptr);
}

TPicture ReadJpegInto(const std::string& fileName, TBitmap32& bitmap, int orientation) {
    return Decode(ReadFileBuffer(fileName), &bitmap, orientation);
}

std::vector<std::uint8_t> EncodeJpeg(const TPicture& picture, int quality, bool progressive) {
    TPicture converted;
    const TPicture* p = &picture;
    if (picture.PixelFormat != TPixelFormat::Bit24 && picture.PixelFormat != TPixelFormat::Bit32 &&
        !picture.Empty()) {
        converted = picture;
        NormalizeTo24Or32(converted);
        p = &converted;
    }
    const bool four = p->PixelFormat != TPixelFormat::Bit24;
    return Encode({p->Width, p->Height, four ? JCS_EXT_BGRX : JCS_EXT_BGR, four ? 4 : 3,
                   p->Data.data(), p->Stride()},
                  quality, progressive);
}

std::vector<std::uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality, bool progressive) {
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha.
    return Encode({bitmap.Width(), bitmap.Height(), JCS_EXT_BGRX, 4,
                   reinterpret_cast<const std::uint8_t*>(bitmap.Bits()),
                   std::size_t(bitmap.Width()) * 4},
                  quality, progressive);
}

void WriteJpeg(const std::string& fileName, const TPicture& picture, int quality,
               bool progressive) {
    WriteFileBytes(fileName, EncodeJpeg(picture, quality, progressive));
}

} // namespace vz
