/*
 * Turns camera RAW files into 24-bit blue-green-red records with LibRaw, either by developing the
 * raw data in full or by taking the camera's embedded preview. Both paths take a TOpener, so a
 * file in memory and a file opened by name share one code path. Each path builds a fresh LibRaw
 * object with a memory cap and checks sizes against maxPixels. The preview path decodes a JPEG
 * preview with libjpeg, scaled down as far as minSide allows, or copies an 8-bit bitmap, then
 * turns it by LibRaw's flip code.
 */
#include "RawCodec.h"

#include "common/PluginSupport.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <memory>

#include <jpeglib.h>

namespace vz::plugin {

const char* RawLoadFilter() {
    return "Camera RAW (24 bit)|*.dng;*.nef;*.nrw;*.cr2;*.cr3;*.crw;*.arw;*.srf;*.sr2;*.orf;"
           "*.rw2;*.raf;*.pef;*.srw;*.x3f;*.3fr;*.mrw;*.kdc;*.erf;*.mef;*.mos;*.iiq;*.rwl";
}

namespace {

// Manager must stay the first member, because libjpeg hands back only the jpeg_error_mgr pointer
// and OnJpegError casts it to the whole struct to reach Jump.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp in
// DecodeJpegPreview.
void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

// Drops libjpeg's warnings and trace messages instead of printing them.
void QuietJpeg(j_common_ptr, int) {}

// Decodes a JPEG preview to blue, green, red at the smallest scale whose longer
// side still reaches `minSide`; null when it cannot, or when it is too large. No
// object with a destructor lives in this function: libjpeg's errors jump out.
std::uint8_t* DecodeJpegPreview(const std::uint8_t* data, std::size_t size, int minSide,
                                long long maxPixels, int& width, int& height) {
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = OnJpegError;
    error.Manager.emit_message = QuietJpeg;
    // It is volatile so that the value set after setjmp is still reliable when an error jumps back
    // and the buffer must be freed.
    std::uint8_t* volatile pixels = nullptr;
    // Every libjpeg error lands here, at any point of decoding, and the decompressor and any
    // buffer already made are released.
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const long long longer = std::max(info.image_width, info.image_height);
    // The limit is checked on the full-size dimensions, so a preview too large at full size is
    // refused even when a scaled decode would fit.
    if (longer < minSide || SizeResult(info.image_width, info.image_height, maxPixels) != kOk) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_EXT_BGR;
    info.scale_num = 1;
    info.scale_denom = 1;
    // Tries the strongest reduction first, rounding up as libjpeg rounds its scaled size. For a
    // 6000-pixel side and minSide 1000, 8 gives 750, which is too small, and 4 gives 1500, so it
    // decodes at a quarter. If even half is too small, the scale stays at 1.
    for (unsigned denominator : {8u, 4u, 2u})
        if ((longer + denominator - 1) / denominator >= minSide) {
            info.scale_denom = denominator;
            break;
        }
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    pixels = NewPixels(width, height, 3);
    if (!pixels || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        // Rows are packed with no padding, width*3 bytes apart.
        JSAMPROW row = pixels + std::size_t(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Turns packed 3-byte pixels as LibRaw's flip code says (3 half a turn, 5 a
// quarter turn left, 6 a quarter turn right); null when out of memory.
std::uint8_t* Turned(std::uint8_t* pixels, int& width, int& height, int flip) {
    // Any other flip code, including 0, returns the pixels unchanged.
    if (flip != 3 && flip != 5 && flip != 6) return pixels;
    const int w = width, h = height;
    const int outW = flip == 3 ? w : h, outH = flip == 3 ? h : w;
    std::uint8_t* out = NewPixels(outW, outH, 3);
    if (out) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Example for flip 6 with w 4 and h 2: pixel (0,0) goes to (1,0), the top-right of
                // the 2-wide output.
                const int ox = flip == 3 ? w - 1 - x : flip == 5 ? y : h - 1 - y;
                const int oy = flip == 3 ? h - 1 - y : flip == 5 ? w - 1 - x : x;
                std::memcpy(out + (std::size_t(oy) * outW + ox) * 3,
                            pixels + (std::size_t(y) * w + x) * 3, 3);
            }
    }
    // The input is freed in every case, so on failure the caller holds nothing and gets null.
    delete[] pixels;
    width = outW;
    height = outH;
    return out;
}

struct TMemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

std::unique_ptr<LibRaw> NewLibRaw(unsigned memoryLimitMb) {
    // LibRaw keeps large tables inside the object: too big for the stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                        LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->imgdata.params.max_raw_memory_mb = memoryLimitMb;
    return raw;
}

} // namespace

namespace {

// Opens the file in LibRaw, from memory or by its name; a LibRaw result code.
using TOpener = std::function<int(LibRaw&)>;

std::int32_t Preview(const TOpener& open, int minSide, TImageContainer& image,
                     long long maxPixels) {
    if (minSide < 1) return kBadData;
    auto raw = NewLibRaw(kRawMemoryLimitMb);
    if (open(*raw) != LIBRAW_SUCCESS) return kBadData;
    const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
    // The announced thumbnail size is checked before unpacking, so an oversized or too small
    // preview costs no decoding.
    if (SizeResult(thumb.twidth, thumb.theight, maxPixels) != kOk ||
        std::max<int>(thumb.twidth, thumb.theight) < minSide)
        return kBadFormat;
    if (raw->unpack_thumb() != LIBRAW_SUCCESS) return kBadFormat;
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, TMemImageDeleter> made(
        raw->dcraw_make_mem_thumb(&error));
    if (!made) return kBadFormat;
    int width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
    if (made->type == LIBRAW_IMAGE_JPEG) {
        pixels = DecodeJpegPreview(made->data, made->data_size, minSide, maxPixels, width, height);
    } else if (made->type == LIBRAW_IMAGE_BITMAP && made->colors == 3 && made->bits == 8 &&
               std::max<int>(made->width, made->height) >= minSide &&
               made->data_size >= std::size_t(made->width) * made->height * 3) {
        width = made->width;
        height = made->height;
        pixels = NewPixels(width, height, 3);
        if (pixels) {
            std::memcpy(pixels, made->data, std::size_t(width) * height * 3);
            // LibRaw's bitmap is red-green-blue, and the record wants blue-green-red.
            SwapRedBlue(pixels, std::size_t(width) * height, 3);
        }
    }
    if (!pixels) return kBadFormat;
    // Neither branch turns the picture, so the camera's orientation is applied here. A null result
    // can only mean the turned copy could not be allocated.
    pixels = Turned(pixels, width, height, raw->imgdata.sizes.flip);
    if (!pixels) return kTooLarge;
    HandOver(image, width, height, 3, 3, pixels);
    return kOk;
}

std::int32_t Develop(const TOpener& open, TImageContainer& image, unsigned memoryLimitMb,
                     long long maxPixels) {
    auto raw = NewLibRaw(memoryLimitMb);
    libraw_output_params_t& params = raw->imgdata.params;
    // These take effect in dcraw_process: camera white balance, sRGB and 8 bits give the
    // three-byte samples the record needs.
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    if (open(*raw) != LIBRAW_SUCCESS) return kBadData;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // The raw frame and the picture made from it must both be within limits.
    for (const auto& [w, h] : {std::pair{int(sizes.raw_width), int(sizes.raw_height)},
                               std::pair{int(sizes.width), int(sizes.height)}})
        if (const std::int32_t result = SizeResult(w, h, maxPixels)) return result;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return kBadData;
    int width = 0, height = 0, colors = 0, bits = 0;
    // The developed size is read back and checked again rather than trusting the sizes reported at
    // open.
    raw->get_mem_image_format(&width, &height, &colors, &bits);
    if (colors != 3 || bits != 8) return kBadData;
    if (const std::int32_t result = SizeResult(width, height, maxPixels)) return result;
    std::uint8_t* pixels = NewPixels(width, height, 3);
    if (!pixels) return kTooLarge;
    // The stride is width*3 for packed rows, and the last argument asks LibRaw for blue-green-red
    // order.
    if (raw->copy_mem_image(pixels, width * 3, 1) != LIBRAW_SUCCESS) {
        delete[] pixels;
        return kBadData;
    }
    HandOver(image, width, height, 3, 3, pixels);
    return kOk;
}

} // namespace

std::int32_t DecodeRawPreview(const std::uint8_t* data, std::size_t size, int minSide,
                              TImageContainer& image, long long maxPixels) {
    if (!data || size == 0) return kBadData;
    return Preview(
        [&](LibRaw& raw) { return raw.open_buffer(const_cast<std::uint8_t*>(data), size); },
        minSide, image, maxPixels);
}

std::int32_t DecodeRaw(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                       unsigned memoryLimitMb, long long maxPixels) {
    if (!data || size == 0) return kBadData;
    return Develop(
        [&](LibRaw& raw) { return raw.open_buffer(const_cast<std::uint8_t*>(data), size); }, image,
        memoryLimitMb, maxPixels);
}

std::int32_t DecodeRawFile(const char* fileName, int thumbnailSide, TImageContainer& image) {
    if (!fileName) return kCannotOpen;
    // Probing the file here separates a file that cannot be opened (kCannotOpen) from one LibRaw
    // cannot read, which Develop reports as kBadData.
    if (FILE* f = std::fopen(fileName, "rb"))
        std::fclose(f);
    else
        return kCannotOpen;
    const TOpener open = [fileName](LibRaw& raw) { return raw.open_file(fileName); };
    // Any preview failure, not only a missing preview, falls back to the full decode with the
    // default limits.
    if (thumbnailSide > 0 && Preview(open, thumbnailSide, image, kMaxImagePixels) == kOk)
        return kOk;
    return Develop(open, image, kRawMemoryLimitMb, kMaxImagePixels);
}

} // namespace vz::plugin
