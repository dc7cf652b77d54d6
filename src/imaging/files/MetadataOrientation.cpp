/*
 * Reads the EXIF Orientation tag from a file or from bytes through a partial metadata open, so
 * damage after the EXIF block leaves the tag readable. Any missing image, missing tag,
 * out-of-range value or exception gives 1; out-of-range values and exceptions are reported on
 * standard error.
 */
#include "imaging/files/MetadataOrientation.h"

#include "imaging/effects/Orientation.h"
#include "imaging/files/MetadataLibrary.h"

#include <exiv2/exiv2.hpp>

#include <iostream>

namespace vz {

namespace {

template <typename TSource> int OrientationOf(const TSource& source, const std::string& fileName) {
    try {
        // A broken part after the EXIF block (a bad colour profile) leaves the tag.
        std::string problem;
        const std::unique_ptr<Exiv2::Image> image = OpenMetadataPartly(source, problem);
        if (!image) return 1;
        const Exiv2::ExifData& exif = image->exifData();
        const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (tag == exif.end()) return 1;
        // A tag with no components counts as 0, which then fails the range check and is reported.
        const long value = tag->count() > 0 ? tag->toLong(0) : 0;
        // Comparing with long(int(value)) stops a long beyond int's range from wrapping into 1 to
        // 8.
        if (IsValidOrientation(int(value)) && value == long(int(value))) return int(value);
        std::cerr << "Ignoring the orientation " << value << " of " << fileName << ": not 1 to 8\n";
    } catch (const Exiv2::AnyError& e) {
        std::cerr << "Ignoring the unreadable metadata of " << fileName << ": " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "Ignoring the unreadable metadata of " << fileName << ": " << e.what() << '\n';
    }
    return 1;
}

} // namespace

int ReadOrientation(const std::string& fileName) {
    // The name serves both as the source to open and as the name in messages.
    return OrientationOf(fileName, fileName);
}

int ReadOrientation(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return OrientationOf(bytes, fileName);
}

} // namespace vz
