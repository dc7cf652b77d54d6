/*
 * Reports whether a JPEG file carries EXIF tags, IPTC datasets or a comment, without decoding any
 * pixels. ReadMetadataPresence opens the name only as a regular file and checks the start-of-image
 * marker. It then walks the segment markers up to the scan or the end, skipping unwanted segments
 * by their length. APP1 payloads with the Exif header go to libexif, and a non-empty COM segment
 * counts as a comment. APP13 Photoshop payloads are joined and searched for an IPTC block once the
 * walk ends. Any short read stops the walk and keeps what was found so far.
 */
#include "app/document/MetadataPresence.h"

#include "base/RegularFile.h"

#include <libexif/exif-data.h>
#include <libiptcdata/iptc-data.h>
#include <libiptcdata/iptc-jpeg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vz {

namespace {

using TBytes = std::vector<unsigned char>;

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// True only when libexif parses the whole APP1 payload, "Exif" header included, and at least one
// IFD holds an entry.
bool HasExifTags(const TBytes& app1) {
    ExifData* data = exif_data_new_from_data(app1.data(), static_cast<unsigned>(app1.size()));
    if (!data) return false;
    bool found = false;
    for (int i = 0; i < EXIF_IFD_COUNT && !found; ++i)
        found = data->ifd[i] && data->ifd[i]->count > 0;
    exif_data_unref(data);
    return found;
}

bool HasIptcDatasets(const TBytes& photoshopResources) {
    unsigned int iptcLength = 0;
    const int offset = iptc_jpeg_ps3_find_iptc(
        photoshopResources.data(), static_cast<unsigned>(photoshopResources.size()), &iptcLength);
    // A non-positive offset means no IPTC block. The bounds check keeps the slice inside the
    // joined buffer before libiptcdata parses it.
    if (offset <= 0 || iptcLength == 0 ||
        std::size_t(offset) + iptcLength > photoshopResources.size())
        return false;
    IptcData* data = iptc_data_new_from_data(photoshopResources.data() + offset, iptcLength);
    if (!data) return false;
    const bool found = data->count > 0;
    iptc_data_unref(data);
    return found;
}

bool StartsWith(const TBytes& bytes, const char* prefix, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

} // namespace

TMetadataPresence ReadMetadataPresence(const std::string& fileName) {
    TMetadataPresence result;
    // Only a regular file is looked into: a FIFO put in the picture's place since it
    // was read would block the window.
    std::unique_ptr<std::FILE, TFileCloser> file;
    try {
        TRegularFile checked(fileName);
        file.reset(::fdopen(checked.Descriptor(), "rb"));
        // Release runs only once fdopen succeeded; from then on the descriptor belongs to the FILE
        // that TFileCloser closes.
        if (file) checked.Release();
    } catch (const EFileError&) {
        return result;
    }
    if (!file) return result;
    std::FILE* in = file.get();
    // A file that does not start with the JPEG start-of-image bytes reports no metadata at all.
    if (std::fgetc(in) != 0xFF || std::fgetc(in) != 0xD8) return result;

    static constexpr char kExifHeader[] = "Exif\0\0";
    static constexpr char kPhotoshopHeader[] = "Photoshop 3.0\0";
    TBytes photoshopResources; // the APP13 payloads joined
    for (;;) {
        int c = std::fgetc(in);
        if (c != 0xFF) break;
        int marker;
        do
            marker = std::fgetc(in);
        while (marker == 0xFF); // fill bytes
        // End of image or start of scan ends the walk, since metadata segments come before the
        // compressed data.
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        const int high = std::fgetc(in), low = std::fgetc(in);
        if (high == EOF || low == EOF) break;
        // The big-endian length counts its own two bytes: 0x00 0x10 gives 16, leaving 14 payload
        // bytes.
        const std::size_t length = std::size_t(high) << 8 | std::size_t(low);
        if (length < 2) break;
        const std::size_t size = length - 2;
        const bool wanted = marker == 0xE1 || marker == 0xED || marker == 0xFE;
        if (!wanted) {
            if (std::fseek(in, long(size), SEEK_CUR) != 0) break;
            continue;
        }
        TBytes payload(size); // at most 65533 bytes
        if (std::fread(payload.data(), 1, size, in) != size) break;
        if (marker == 0xFE) {
            result.Comment = result.Comment || size > 0;
        } else if (marker == 0xE1) {
            // Once one APP1 has shown tags, later Exif segments are read past without being
            // parsed.
            if (!result.Exif && StartsWith(payload, kExifHeader, 6))
                result.Exif = HasExifTags(payload);
        } else if (StartsWith(payload, kPhotoshopHeader, sizeof kPhotoshopHeader - 1)) {
            // Resources may continue over several segments: one header, all bodies.
            const std::size_t skip = photoshopResources.empty() ? 0 : sizeof kPhotoshopHeader - 1;
            photoshopResources.insert(photoshopResources.end(), payload.begin() + skip,
                                      payload.end());
        }
    }
    result.Iptc = !photoshopResources.empty() && HasIptcDatasets(photoshopResources);
    return result;
}

} // namespace vz
