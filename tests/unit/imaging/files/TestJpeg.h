/*
 * Test helpers built on libjpeg. MakeJpeg compresses a 16 x 8 grey gradient into memory, writing
 * each (marker code, payload) pair as a marker after the JFIF header. DecodePixels decompresses an
 * in-memory JPEG into one packed buffer, row after row, with output_components bytes per pixel.
 * Both use libjpeg's standard error manager, so libjpeg's own error exit, not an exception,
 * handles a bad file.
 */
#pragma once

// Small JPEG files made with libjpeg for the tests of the JPEG comment.

#include "unit/base/ToolsTestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <utility>
#include <vector>

namespace vz::test {

constexpr int kJpegWidth = 16;
constexpr int kJpegHeight = 8;

// A grey JPEG made by libjpeg, with extra markers written after its JFIF header.
inline TBytes MakeJpeg(const std::vector<std::pair<int, std::string>>& markers) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as it writes, so the buffer exists only after
    // jpeg_finish_compress and is released with std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kJpegWidth;
    cinfo.image_height = kJpegHeight;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts markers only between jpeg_start_compress and the first scanline, which
    // places them after its JFIF header.
    for (const auto& [marker, payload] : markers)
        jpeg_write_marker(&cinfo, marker, reinterpret_cast<const JOCTET*>(payload.data()),
                          unsigned(payload.size()));
    unsigned char row[kJpegWidth];
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < kJpegWidth; ++x)
            row[x] = (unsigned char)(x * 15 + cinfo.next_scanline * 7);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

inline TBytes DecodePixels(const TBytes& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // One byte per component for every output pixel. For the grey files above this is 16 * 8 * 1 =
    // 128 bytes.
    TBytes pixels(std::size_t(cinfo.output_width) * cinfo.output_height * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {pixels.data() + std::size_t(cinfo.output_scanline) *
                                                cinfo.output_width * cinfo.output_components};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

} // namespace vz::test
