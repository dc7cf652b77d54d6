#pragma once

#include <string>
#include <vector>

namespace vz {

// One metadata entry as the information dialog shows it.
struct TMetadataLine {
    std::string Name;  // descriptive name
    std::string Value; // value as display text
};

// The metadata of a picture file: its EXIF block (libexif: main-image tags, and the
// camera maker's note where libexif decodes it), its IPTC datasets (libiptcdata,
// from the Photoshop resource segment) and its JPEG comment. Reading never throws:
// a file without metadata, or with metadata the libraries refuse, reads as empty.
class TPhotoMetadata {
public:
    TPhotoMetadata() = default;
    TPhotoMetadata(const TPhotoMetadata&) = delete;
    TPhotoMetadata& operator=(const TPhotoMetadata&) = delete;

    // Forgets the previous file and reads this one.
    void ReadFile(const std::string& fileName);

    bool HasExif() const { return !ExifTags.empty(); }
    bool HasIptc() const { return !IptcLines.empty(); }
    bool HasComment() const { return hasComment_; }

    // "Motorola" (big-endian) or "Intel" (little-endian) EXIF byte order.
    const std::string& ByteOrder() const { return byteOrder_; }
    // Display text of the tag with this EXIF name ("MeteringMode"), empty when absent.
    std::string TagValue(const std::string& exifName) const;
    const std::string& Comment() const { return comment_; }

    std::vector<TMetadataLine> ExifTags; // main image: IFD 0, EXIF, GPS, interoperability
    bool MakerNoteDecoded = false;
    std::vector<TMetadataLine> MakerNoteTags;
    std::vector<std::string> IptcLines; // "name: value"

private:
    void ReadExif(const std::string& fileName);
    void ReadIptc(const std::string& fileName);
    void ReadComment(const std::string& fileName);

    std::string byteOrder_;
    std::vector<std::pair<std::string, std::string>> valuesByName_;
    bool hasComment_ = false;
    std::string comment_;
};

} // namespace vz
