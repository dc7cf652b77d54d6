/*
 * Builds JPEG byte strings for tests. EncodeJpeg compresses a solid-colour RGB picture into memory
 * with libjpeg. WithSegments keeps the first two bytes of that picture, appends EXIF, IPTC and
 * comment segments through AppendSegment, then adds the rest of the picture. ExifPayload and
 * IptcPayload make the segment bodies, and WriteFile and ReadFileBytes move bytes to and from
 * disk.
 */
#include "unit/app/document/JpegFixture.h"

#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vz::test {

namespace {

// Writes 0xFF, the marker, then a big-endian length that counts its own two bytes plus the
// payload. For the comment "Holiday" (7 bytes) the length is 9, giving FF FE 00 09, and an empty
// payload gives length 2. Payloads over 65533 bytes throw before anything is appended.
void AppendSegment(TBytes& out, unsigned char marker, const TBytes& payload) {
    const std::size_t length = payload.size() + 2;
    if (length > 0xFFFF) throw std::length_error("segment too long");
    out.push_back(0xFF);
    out.push_back(marker);
    out.push_back(static_cast<unsigned char>(length >> 8));
    out.push_back(static_cast<unsigned char>(length & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
}

TBytes ExifPayload() {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // The entry is added to IFD 0 before it is initialised, so exif_entry_initialize can take the
    // byte order from its parent data and fill in the tag's default value.
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_X_RESOLUTION);
    // The content keeps its own reference, so the entry lives until exif_data_unref.
    exif_entry_unref(entry);
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &buffer, &size); // starts with "Exif\0\0"
    exif_data_unref(data);
    TBytes payload(buffer, buffer + size);
    // exif_data_save_data allocated the buffer with malloc, so it is freed once copied.
    std::free(buffer);
    return payload;
}

// A Photoshop resource block holding one IPTC record: the caption "Caption".
TBytes IptcPayload() {
    static const char header[] = "Photoshop 3.0";
    TBytes payload(header, header + sizeof header);                // with its NUL
    const TBytes iptc = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, // record version 4
                         0x1C, 0x02, 0x78, 0x00, 0x07, 'C',  'a',  'p', 't', 'i', 'o', 'n'};
    const unsigned char resource[] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0x00, 0x00};
    payload.insert(payload.end(), std::begin(resource), std::end(resource));
    const std::uint32_t size = static_cast<std::uint32_t>(iptc.size());
    // The 19-byte IPTC block's size goes out as four big-endian bytes, 00 00 00 13. One zero pad
    // byte follows the block because 19 is odd.
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.push_back(static_cast<unsigned char>(size >> shift));
    payload.insert(payload.end(), iptc.begin(), iptc.end());
    if (iptc.size() % 2) payload.push_back(0);
    return payload;
}

} // namespace

TBytes EncodeJpeg(int width, int height, unsigned red, unsigned green, unsigned blue) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // libjpeg's default handler prints an error and exits the process; it does not throw.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates buffer and updates size as compression runs. The buffer stays with
    // the caller after jpeg_destroy_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves every scanline because all pixels share a colour. Components are cut to 8
    // bits, so 300 becomes 44.
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<unsigned char>(red);
        row[x * 3 + 1] = static_cast<unsigned char>(green);
        row[x * 3 + 2] = static_cast<unsigned char>(blue);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

TBytes WithSegments(const TBytes& jpeg, const TJpegExtras& extras) {
    // Only the start-of-image marker is kept here, so jpeg must hold at least two bytes. When
    // Comment and EmptyComment are both set, two comment segments follow, the text one first.
    TBytes out(jpeg.begin(), jpeg.begin() + 2);
    if (extras.Exif) AppendSegment(out, 0xE1, ExifPayload());
    if (extras.Iptc) AppendSegment(out, 0xED, IptcPayload());
    if (!extras.Comment.empty())
        AppendSegment(out, 0xFE, TBytes(extras.Comment.begin(), extras.Comment.end()));
    if (extras.EmptyComment) AppendSegment(out, 0xFE, TBytes());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

void WriteFile(const std::string& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is checked only after writing, so a failed open and a short write both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

TBytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, not an error.
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vz::test
