/*
 * Wraps opening files and byte buffers with Exiv2. Each Open function first runs the one-time
 * setup, then asks the library to identify the kind and returns null for an unknown kind, and
 * otherwise opens the image and reads its metadata. ReadOpened lets library errors pass to the
 * caller. ReadPartly catches Exiv2::AnyError into `problem` and still returns the image.
 */
#include "imaging/files/MetadataLibrary.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace vz {

namespace {

std::unique_ptr<Exiv2::Image> ReadOpened(Exiv2::Image::AutoPtr image) {
    if (!image.get()) return nullptr;
    image->readMetadata();
    // Ownership moves from the library's AutoPtr into a std::unique_ptr.
    return std::unique_ptr<Exiv2::Image>(image.release());
}

std::unique_ptr<Exiv2::Image> ReadPartly(Exiv2::Image::AutoPtr image, std::string& problem) {
    if (!image.get()) return nullptr;
    try {
        image->readMetadata();
    } catch (const Exiv2::AnyError& e) {
        // The image keeps whatever readMetadata stored before the error.
        problem = e.what();
    }
    return std::unique_ptr<Exiv2::Image>(image.release());
}

} // namespace

void PrepareMetadataLibrary() {
    static std::once_flag once;
    // std::call_once runs the setup exactly once, even when threads call it at the same time.
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

std::unique_ptr<Exiv2::Image> OpenMetadata(const std::string& fileName) {
    PrepareMetadataLibrary();
    if (Exiv2::ImageFactory::getType(fileName) == Exiv2::ImageType::none) return nullptr;
    return ReadOpened(Exiv2::ImageFactory::open(fileName, false));
}

std::unique_ptr<Exiv2::Image> OpenMetadata(std::span<const std::uint8_t> bytes) {
    PrepareMetadataLibrary();
    const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.data());
    // Exiv2 takes the size as long.
    const long size = long(bytes.size());
    if (Exiv2::ImageFactory::getType(data, size) == Exiv2::ImageType::none) return nullptr;
    return ReadOpened(Exiv2::ImageFactory::open(data, size));
}

std::unique_ptr<Exiv2::Image> OpenMetadataPartly(const std::string& fileName,
                                                 std::string& problem) {
    PrepareMetadataLibrary();
    if (Exiv2::ImageFactory::getType(fileName) == Exiv2::ImageType::none) return nullptr;
    return ReadPartly(Exiv2::ImageFactory::open(fileName, false), problem);
}

std::unique_ptr<Exiv2::Image> OpenMetadataPartly(std::span<const std::uint8_t> bytes,
                                                 std::string& problem) {
    PrepareMetadataLibrary();
    const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.data());
    const long size = long(bytes.size());
    if (Exiv2::ImageFactory::getType(data, size) == Exiv2::ImageType::none) return nullptr;
    return ReadPartly(Exiv2::ImageFactory::open(data, size), problem);
}

} // namespace vz
