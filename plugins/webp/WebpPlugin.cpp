// WebP image plug-in on libwebp: reads ".webp" files (the first frame of an
// animation) into 24-bit pictures, or 32-bit with alpha, and writes them with the
// options text "quality=0..100" and "lossless=1".

#include "WebpCodec.h"

#include "common/PluginSupport.h"
#include "common/PluginWriter.h"

extern "C" {

__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return "WebP Image (32 bit)|*.webp";
}

__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return "WebP Image (32 bit)|*.webp";
}

__attribute__((visibility("default"))) std::int32_t LibLoadImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::ReadWholeFile(fileName, bytes)) return result;
    return vz::plugin::DecodeWebp(bytes.data(), bytes.size(), *image);
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    return vz::plugin::FreePixels(image);
}

__attribute__((visibility("default"))) std::int32_t LibSaveImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::EncodeWebp(*image, bytes)) return result;
    return vz::plugin::WriteWholeFile(fileName, bytes);
}

} // extern "C"
