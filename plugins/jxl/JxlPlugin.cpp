// JPEG XL image plug-in on libjxl: reads ".jxl" files into 24-bit pictures, or
// 32-bit with alpha, and writes them with the options text "distance=D",
// "quality=Q" or "lossless=1".

#include "JxlCodec.h"

#include "common/PluginSupport.h"
#include "common/PluginWriter.h"

extern "C" {

__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return "JPEG XL Image (32 bit)|*.jxl";
}

__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return "JPEG XL Image (32 bit)|*.jxl";
}

__attribute__((visibility("default"))) std::int32_t LibLoadImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::ReadWholeFile(fileName, bytes)) return result;
    return vz::plugin::DecodeJxl(bytes.data(), bytes.size(), true, *image);
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    return vz::plugin::FreePixels(image);
}

__attribute__((visibility("default"))) std::int32_t LibSaveImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::EncodeJxl(*image, bytes)) return result;
    return vz::plugin::WriteWholeFile(fileName, bytes);
}

} // extern "C"
