/*
 * Reads a picture's EXIF, maker-note, IPTC and JPEG-comment metadata into TPhotoMetadata through
 * libexif, libiptcdata and the JPEG comment reader. ReadFile resets every field, then runs
 * ReadExif, ReadIptc and ReadComment in turn. Each reader fills only its own fields and returns
 * early when its library yields nothing, so a failure in one leaves the others' results in place.
 * Library objects are held in unique_ptr with releaser functors, so every exit path unrefs them.
 * valuesByName_ pairs each named EXIF tag with the same display text stored in ExifTags, so that
 * TagValue can look a value up by tag name.
 */
#include "features/image_info/PhotoMetadata.h"

#include "imaging/files/JpegComment.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libiptcdata/iptc-data.h>

#include <cstdio>
#include <memory>

namespace vz {

namespace {

// Size of each buffer a library writes a value's display text into, terminator included.
constexpr unsigned kValueSize = 1024;

// The EXIF block of the file as libexif finds it (JPEG APP1 or a bare EXIF file),
// loaded without the library's additions of missing mandatory tags, so only what
// the file holds is shown.
ExifData* LoadExif(const std::string& fileName) {
    ExifLoader* loader = exif_loader_new();
    if (!loader) return nullptr;
    // The loader takes in the file's bytes; a file without EXIF leaves its buffer empty, and the
    // function then returns null.
    exif_loader_write_file(loader, fileName.c_str());
    const unsigned char* buffer = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader, &buffer, &size);
    ExifData* data = nullptr;
    if (buffer && size) {
        data = exif_data_new();
        if (data) {
            exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
            exif_data_load_data(data, buffer, size);
        }
    }
    // Only the loader is released here; the caller owns the returned ExifData and must unref it.
    exif_loader_unref(loader);
    return data;
}

struct TExifReleaser {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct TIptcReleaser {
    void operator()(IptcData* data) const { iptc_data_unref(data); }
};

std::string EntryValue(ExifEntry* entry) {
    // Zero-filled, so the result is an empty string when the library writes nothing.
    char value[kValueSize] = {};
    exif_entry_get_value(entry, value, sizeof value);
    return value;
}

bool IsJpeg(const std::string& fileName) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                         &std::fclose);
    // Only the first two bytes are checked, for the JPEG start-of-image marker FF D8. The fclose
    // deleter closes the file on every path, and a file that cannot be opened is not a JPEG.
    return file && std::fgetc(file.get()) == 0xFF && std::fgetc(file.get()) == 0xD8;
}

} // namespace

// The clearing comes first because the readers only append or set; without it, a file lacking some
// block would keep the previous file's values.
void TPhotoMetadata::ReadFile(const std::string& fileName) {
    ExifTags.clear();
    MakerNoteDecoded = false;
    MakerNoteTags.clear();
    IptcLines.clear();
    byteOrder_.clear();
    valuesByName_.clear();
    hasComment_ = false;
    comment_.clear();
    ReadExif(fileName);
    ReadIptc(fileName);
    ReadComment(fileName);
}

// A linear search that returns the first match, so with duplicate names the entry from the earlier
// IFD wins (IFD 0 before EXIF before GPS).
std::string TPhotoMetadata::TagValue(const std::string& exifName) const {
    for (const auto& [name, value] : valuesByName_)
        if (name == exifName) return value;
    return {};
}

void TPhotoMetadata::ReadExif(const std::string& fileName) {
    const std::unique_ptr<ExifData, TExifReleaser> data(LoadExif(fileName));
    if (!data) return;
    // IFD 1 describes the thumbnail, not the main image.
    for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY}) {
        ExifContent* content = data->ifd[ifd];
        for (unsigned i = 0; content && i < content->count; ++i) {
            ExifEntry* entry = content->entries[i];
            const char* title = exif_tag_get_title_in_ifd(entry->tag, ifd);
            const char* name = exif_tag_get_name_in_ifd(entry->tag, ifd);
            const std::string value = EntryValue(entry);
            char unknown[32];
            // Fallback title for a tag libexif has no title for; tag 0x0102, for example, becomes
            // "Tag 0x0102".
            std::snprintf(unknown, sizeof unknown, "Tag 0x%04X", unsigned(entry->tag));
            ExifTags.push_back({title ? title : unknown, value});
            // Only tags libexif can name are reachable through TagValue; tags without a name still
            // appear in ExifTags.
            if (name) valuesByName_.emplace_back(name, value);
        }
    }
    // Byte order and maker note are read only when some main-image tag was found, so an empty EXIF
    // block leaves ByteOrder() empty.
    if (ExifTags.empty()) return;
    byteOrder_ =
        exif_data_get_byte_order(data.get()) == EXIF_BYTE_ORDER_MOTOROLA ? "Motorola" : "Intel";
    ExifMnoteData* note = exif_data_get_mnote_data(data.get());
    if (!note) return;
    // Set as soon as libexif returns maker-note data, even when that data holds no entries.
    MakerNoteDecoded = true;
    for (unsigned i = 0; i < exif_mnote_data_count(note); ++i) {
        char value[kValueSize] = {};
        const char* title = exif_mnote_data_get_title(note, i);
        // Falls back to the entry's name, and then to an empty title when neither exists.
        if (!title) title = exif_mnote_data_get_name(note, i);
        const char* text = exif_mnote_data_get_value(note, i, value, sizeof value);
        MakerNoteTags.push_back({title ? title : "", text ? text : ""});
    }
}

void TPhotoMetadata::ReadIptc(const std::string& fileName) {
    // Null when the file has no IPTC data, which leaves IptcLines empty.
    const std::unique_ptr<IptcData, TIptcReleaser> data(iptc_data_new_from_jpeg(fileName.c_str()));
    if (!data) return;
    for (unsigned i = 0; i < data->count; ++i) {
        IptcDataSet* set = data->datasets[i];
        const char* title = iptc_tag_get_title(set->record, set->tag);
        char value[kValueSize] = {};
        const char* text = iptc_dataset_get_as_str(set, value, sizeof value);
        IptcLines.push_back(std::string(title ? title : "") + ": " + (text ? text : ""));
    }
}

void TPhotoMetadata::ReadComment(const std::string& fileName) {
    // A non-JPEG file skips the comment reader and keeps HasComment false.
    if (!IsJpeg(fileName)) return;
    try {
        comment_ = ReadJPEGComment(fileName);
    } catch (const std::exception&) {
        // A broken segment chain: the reader reports what it has, which is nothing.
        comment_.clear();
    }
    // An empty comment counts as no comment.
    hasComment_ = !comment_.empty();
}

} // namespace vz
