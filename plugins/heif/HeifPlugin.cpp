// HEIF/HEIC and AVIF image plug-in on libheif: reads the primary image of a file
// into a 24-bit picture, or 32-bit with alpha; writes AVIF (options text
// "quality=0..100", "lossless=1") when libheif has an AV1 encoder. Extensions whose
// decoder libheif lacks are not offered.

#include "HeifCodec.h"

#include "common/PluginSupport.h"
#include "common/PluginWriter.h"

namespace {

const std::string& LoadFilter() {
    static const std::string filter = vz::plugin::HeifLoadFilter();
    return filter;
}

const std::string& SaveFilter() {
    static const std::string filter = vz::plugin::HeifSaveFilter();
    return filter;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return LoadFilter().c_str();
}

__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return SaveFilter().c_str();
}

__attribute__((visibility("default"))) std::int32_t LibLoadImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::ReadWholeFile(fileName, bytes)) return result;
    return vz::plugin::DecodeHeif(bytes.data(), bytes.size(), *image);
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    return vz::plugin::FreePixels(image);
}

__attribute__((visibility("default"))) std::int32_t
LibSaveImage(const char* fileName, const char* extension, TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    if (SaveFilter().empty() || !extension || std::string(extension) != "AVIF")
        return vz::plugin::kBadFormat;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::EncodeAvif(*image, bytes)) return result;
    return vz::plugin::WriteWholeFile(fileName, bytes);
}

} // extern "C"
