#include "imaging/files/JpegThumbnail.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/Orientation.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/IccProfile.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/MetadataOrientation.h"
#include "imaging/files/Thumbnail.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace vz {

namespace {

// Working memory libjpeg may take for one thumbnail (a progressive file keeps its
// whole coefficient array); beyond it the decode fails instead of swapping.
constexpr long kMaxDecoderMemory = 384L * 1024 * 1024;

struct TErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
    bool TooLarge = false;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TErrors*>(cinfo->err);
    errors->TooLarge =
        cinfo->err->msg_code == JERR_NO_BACKING_STORE || cinfo->err->msg_code == JERR_OUT_OF_MEMORY;
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// A file that ends before its image data is complete is an error, as in the reader.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

struct TGuard {
    jpeg_decompress_struct* Info;
    ~TGuard() { jpeg_destroy_decompress(Info); }
};

// The smallest scale whose output still covers the wanted size.
int ChooseDenominator(jpeg_decompress_struct& info, int minWidth, int minHeight) {
    for (int denominator : {8, 4, 2}) {
        info.scale_num = 1;
        info.scale_denom = unsigned(denominator);
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= minWidth && int(info.output_height) >= minHeight)
            return denominator;
    }
    info.scale_num = 1;
    info.scale_denom = 1;
    return 1;
}

// Adobe CMYK/YCCK files store inverted ink values.
void CmykRowToArgb(const std::uint8_t* cmyk, TColor32* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[x] = Color32((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// False when `cancel` was set before every row was read.
bool ReadRows(jpeg_decompress_struct& info, TBitmap32& bitmap, bool cmyk,
              std::vector<std::uint8_t>& cmykRow, const std::atomic<bool>* cancel) {
    while (info.output_scanline < info.output_height) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        const int y = int(info.output_scanline);
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            jpeg_read_scanlines(&info, &row, 1);
            CmykRowToArgb(cmykRow.data(), bitmap.ScanLine(y), bitmap.Width(),
                          info.saw_Adobe_marker);
            continue;
        }
        // 0xAARRGGBB words lie in memory as blue, green, red, alpha: libjpeg writes
        // straight into the bitmap.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(bitmap.ScanLine(y));
        jpeg_read_scanlines(&info, &row, 1);
    }
    return true;
}

} // namespace

TScaledJpeg DecodeJpegScaled(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight,
                             const std::atomic<bool>* cancel) {
    if (bytes.empty()) throw EImageError("Invalid JPEG file: the file is empty");
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        throw EImageError("Invalid JPEG file: missing start-of-image marker");
    // Everything with a destructor exists before setjmp, so the jump skips none.
    TScaledJpeg result;
    std::vector<std::uint8_t> cmykRow;
    jpeg_decompress_struct info{};
    TErrors errors;
    jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = ErrorExit;
    errors.Manager.emit_message = EmitMessage;
    errors.Manager.output_message = [](j_common_ptr) {};
    info.err = &errors.Manager;
    TGuard guard{&info};
    if (setjmp(errors.Jump)) {
        if (errors.TooLarge) throw EImageError("Image too large");
        throw EImageError(std::string("Invalid JPEG file: ") + errors.Message);
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    KeepJpegIccSegments(info);
    jpeg_read_header(&info, TRUE);
    result.IccProfile = JpegIccProfile(info);
    CheckJpegJustified(info.image_width, info.image_height, info.arith_code, bytes.size());
    result.SourceWidth = int(info.image_width);
    result.SourceHeight = int(info.image_height);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    const TThumbnailSize wanted =
        ThumbnailSizeOf(result.SourceWidth, result.SourceHeight, boxWidth, boxHeight);
    result.ScaleDenominator = ChooseDenominator(info, wanted.Width, wanted.Height);
    jpeg_start_decompress(&info);
    result.Bitmap.SetSize(int(info.output_width), int(info.output_height), 0xFF000000);
    if (cmyk) cmykRow.resize(std::size_t(info.output_width) * 4);
    if (!ReadRows(info, result.Bitmap, cmyk, cmykRow, cancel)) {
        // The guard abandons the decompressor.
        result.Bitmap = TBitmap32();
        return result;
    }
    jpeg_finish_decompress(&info);
    return result;
}

TScaledJpeg DecodeJpegForView(const std::string& fileName, int viewWidth, int viewHeight,
                              const std::atomic<bool>* cancel) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    const int orientation =
        TFormatDispatcher::DefaultApplyOrientation() ? ReadOrientation(bytes, fileName) : 1;
    // The view's box as the file stores the picture, before it is turned.
    const bool swap = OrientationSwapsSides(orientation);
    TScaledJpeg jpeg = DecodeJpegScaled(bytes, swap ? viewHeight : viewWidth,
                                        swap ? viewWidth : viewHeight, cancel);
    if (jpeg.Bitmap.Empty()) return jpeg;
    OrientBitmap(jpeg.Bitmap, orientation);
    if (swap) std::swap(jpeg.SourceWidth, jpeg.SourceHeight);
    return jpeg;
}

} // namespace vz
