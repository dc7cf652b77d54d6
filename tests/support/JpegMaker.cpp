/*
 * Makes JPEG test files with libjpeg and reads them back. TJpegMaker's setters only record
 * settings and return the maker for chaining. Make compresses into memory, asking the sample
 * function for every component of every pixel row by row, and writes the recorded markers after
 * libjpeg's own header. WithSegments splices EXIF, IPTC and comment segments in after the
 * start-of-image marker, and DecodeJpegSamples turns a file back into raw samples.
 */
#include "support/JpegMaker.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <libexif/exif-data.h>

namespace vz::test {

namespace {

J_COLOR_SPACE SpaceOf(TJpegColours colours) {
    switch (colours) {
    case TJpegColours::Grey:
        return JCS_GRAYSCALE;
    case TJpegColours::Rgb:
        return JCS_RGB;
    case TJpegColours::Cmyk:
        return JCS_CMYK;
    }
    // Only a value outside the three enumerators reaches this.
    return JCS_UNKNOWN;
}

void AppendSegment(TBytes& out, std::uint8_t marker, const TBytes& payload) {
    // The length field counts its own two bytes but not the marker. A 10-byte payload is stored as
    // 0x00 0x0C, and payloads longer than 65533 bytes are refused.
    const std::size_t length = payload.size() + 2;
    if (length > 0xFFFF) throw std::length_error("segment too long");
    out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)});
    out.insert(out.end(), payload.begin(), payload.end());
}

TBytes ExifPayload() {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    // The entry is added to IFD 0 first and then initialised with libexif's default for the tag.
    // After that, this function's reference is dropped.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_X_RESOLUTION);
    exif_entry_unref(entry);
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &buffer, &size); // starts with "Exif\0\0"
    exif_data_unref(data);
    TBytes payload(buffer, buffer + size);
    // libexif's buffer is copied and then released with free.
    std::free(buffer);
    return payload;
}

// A Photoshop resource block holding one IPTC record: the caption "Caption".
TBytes IptcPayload() {
    static const char header[] = "Photoshop 3.0";
    TBytes payload(header, header + sizeof header);                // with its NUL
    const TBytes iptc = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, // record version 4
                         0x1C, 0x02, 0x78, 0x00, 0x07, 'C',  'a',  'p', 't', 'i', 'o', 'n'};
    const std::uint8_t resource[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0x00, 0x00};
    payload.insert(payload.end(), std::begin(resource), std::end(resource));
    // The size goes big-endian in four bytes, so 19 gives 00 00 00 13. An odd size is followed by
    // one zero byte of padding.
    const auto size = static_cast<std::uint32_t>(iptc.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.push_back(static_cast<std::uint8_t>(size >> shift));
    payload.insert(payload.end(), iptc.begin(), iptc.end());
    if (iptc.size() % 2) payload.push_back(0);
    return payload;
}

} // namespace

std::uint8_t GradientSample(int x, int y, int) {
    // Wraps modulo 256: (15, 7) gives 274, stored as 18.
    return std::uint8_t(x * 15 + y * 7);
}

TJpegSample SolidSample(std::vector<std::uint8_t> pixel) {
    return [pixel = std::move(pixel)](int, int, int component) {
        // at() throws std::out_of_range when the maker asks for more components than `pixel`
        // holds.
        return pixel.at(std::size_t(component));
    };
}

TJpegMaker& TJpegMaker::Size(int width, int height) {
    width_ = width;
    height_ = height;
    return *this;
}

TJpegMaker& TJpegMaker::Colours(TJpegColours colours) {
    colours_ = colours;
    return *this;
}

TJpegMaker& TJpegMaker::Quality(int quality) {
    quality_ = quality;
    return *this;
}

TJpegMaker& TJpegMaker::Sample(TJpegSample sample) {
    sample_ = std::move(sample);
    return *this;
}

TJpegMaker& TJpegMaker::Marker(int code, std::string payload) {
    markers_.emplace_back(code, std::move(payload));
    return *this;
}

TJpegMaker& TJpegMaker::IccProfile(const std::vector<std::uint8_t>& profile, std::size_t part) {
    // Rounds up. A 150000-byte profile in parts of 65519 makes three segments of 65519, 65519 and
    // 18962 bytes; an empty profile makes none. With the 14 header bytes, a full default part
    // comes to 65533, the most a segment holds.
    const std::size_t count = (profile.size() + part - 1) / part;
    for (std::size_t i = 0; i < count; ++i) {
        std::string payload("ICC_PROFILE", 12); // with its terminating zero
        // Sequence numbers start at 1.
        payload += char(i + 1);
        payload += char(count);
        const std::size_t from = i * part, to = std::min(profile.size(), from + part);
        payload.append(profile.begin() + long(from), profile.begin() + long(to));
        Marker(0xE2, std::move(payload));
    }
    return *this;
}

TBytes TJpegMaker::Make() const {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    const int components = int(colours_);
    info.image_width = JDIMENSION(width_);
    info.image_height = JDIMENSION(height_);
    info.input_components = components;
    // The colour space is set before jpeg_set_defaults, which chooses its settings from it.
    info.in_color_space = SpaceOf(colours_);
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation values within the baseline range.
    jpeg_set_quality(&info, quality_, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_start_compress has already written the start of image and the JFIF header, so these
    // markers follow them.
    for (const auto& [marker, payload] : markers_)
        jpeg_write_marker(&info, marker, reinterpret_cast<const JOCTET*>(payload.data()),
                          unsigned(payload.size()));
    std::vector<JSAMPLE> row(std::size_t(width_) * components);
    // next_scanline counts the rows already written, so it is also the row to fill.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width_; ++x)
            for (int c = 0; c < components; ++c)
                row[std::size_t(x) * components + c] = sample_(x, y, c);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer that jpeg_mem_dest allocated is copied out and freed with free.
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

TBytes WithSegments(const TBytes& jpeg, const TJpegExtras& extras) {
    // Only the two start-of-image bytes go ahead of the new segments; the rest of the file, JFIF
    // header first, follows them.
    TBytes out(jpeg.begin(), jpeg.begin() + 2);
    if (extras.Exif) AppendSegment(out, 0xE1, ExifPayload());
    if (extras.Iptc) AppendSegment(out, 0xED, IptcPayload());
    if (!extras.Comment.empty())
        AppendSegment(out, 0xFE, TBytes(extras.Comment.begin(), extras.Comment.end()));
    if (extras.EmptyComment) AppendSegment(out, 0xFE, TBytes());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TBytes DecodeJpegSamples(const TBytes& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const std::size_t rowSize = std::size_t(info.output_width) * info.output_components;
    TBytes samples(rowSize * info.output_height);
    while (info.output_scanline < info.output_height) {
        // Each row is decoded straight into its place in `samples`.
        JSAMPROW rows[] = {samples.data() + std::size_t(info.output_scanline) * rowSize};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return samples;
}

std::string ExifOrientation(int orientation) {
    // A little-endian TIFF with one IFD holding a single entry, whose value is `orientation` in
    // its low byte, followed by a zero next-IFD offset.
    const char ifd[] = {'I', 'I', 0x2A, 0,    8, 0, 0, 0, // little-endian TIFF, IFD at 8
                        1,   0,   0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation),
                        0,   0,   0,    0,    0, 0, 0};
    return std::string("Exif\0\0", 6) + std::string(ifd, sizeof ifd);
}

} // namespace vz::test
