#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Exiv2 {
class Image;
}

namespace vz {

// Access to the metadata library for the metadata units of this folder. The library
// is set up once per process before the first use (its XMP parser must not be set up
// by two threads at once) and its own warnings are kept off standard error: the
// callers name what they ignore themselves.
void PrepareMetadataLibrary();

// The file opened by the metadata library with its metadata read, or null when the
// library does not know the file's kind. Errors of the library and of the file raise
// Exiv2::AnyError. The image made from bytes reads them in place: they must outlive it.
std::unique_ptr<Exiv2::Image> OpenMetadata(const std::string& fileName);
std::unique_ptr<Exiv2::Image> OpenMetadata(std::span<const std::uint8_t> bytes);

// The same for a file whose metadata may be partly broken: an error while reading is
// put into `problem` and the image keeps what was read before it (a broken colour
// profile after the EXIF block leaves the EXIF block).
std::unique_ptr<Exiv2::Image> OpenMetadataPartly(const std::string& fileName, std::string& problem);
std::unique_ptr<Exiv2::Image> OpenMetadataPartly(std::span<const std::uint8_t> bytes,
                                                 std::string& problem);

} // namespace vz
