#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vz {

// Where a picture's metadata comes from: the file it was loaded from, and whether
// loading turned its pixels upright by the file's orientation tag. A picture that
// never had a file (pasted, captured, scanned) has an empty FileName.
struct TMetadataOrigin {
    std::string FileName;
    bool TurnedUpright = false;

    bool operator==(const TMetadataOrigin&) const = default;
};

// The metadata of a picture file, held in memory so that it survives the file being
// replaced (saving over the file the picture came from): the EXIF block, the IPTC
// datasets, the XMP packet, the ICC profile and the JPEG comment. What only describes
// the old file's layout is left out: the EXIF thumbnail and the storage tags of a TIFF
// (strips, tiles, sample layout, compression) together with the blocks a TIFF keeps
// in tags, which are carried as IPTC, XMP and ICC instead.
class TMetadataSnapshot {
public:
    TMetadataSnapshot(); // holds nothing
    ~TMetadataSnapshot();
    TMetadataSnapshot(const TMetadataSnapshot&);
    TMetadataSnapshot& operator=(const TMetadataSnapshot&);

    // Reads the metadata of origin.FileName. A file the metadata library does not know
    // gives an empty snapshot; metadata it cannot read, and an ICC profile that is not
    // one, are left out and named on standard error.
    static TMetadataSnapshot Read(const TMetadataOrigin& origin);

    bool Empty() const;

    // Puts the metadata into `fileName`, a picture of width x height just written, as
    // far as that kind of file can hold each part: the EXIF Orientation becomes 1 when
    // the pixels were turned upright, and the EXIF and XMP pixel dimensions follow the
    // new picture. The file is replaced whole (see WriteFileBytes), so it is never left
    // half rewritten. A file kind the library cannot write is left alone. Errors of
    // the library are raised as EImageError; the file is then unchanged.
    void WriteInto(const std::string& fileName, int width, int height) const;
    // The same for a picture file still in memory: `fileName` is written once, with
    // `encoded` and the metadata put in (or `encoded` as it is when none fits).
    void WriteWith(const std::string& fileName, std::span<const std::uint8_t> encoded, int width,
                   int height) const;

private:
    // Writes `fileName` from `bytes` with the metadata put in; with nothing put in, only
    // when `evenUnchanged`.
    void Write(const std::string& fileName, std::span<const std::uint8_t> bytes, int width,
               int height, bool evenUnchanged) const;

    struct TData;
    std::shared_ptr<const TData> data_;
};

} // namespace vz
