// Camera RAW image plug-in on LibRaw: reads the raw files of digital cameras at
// full size, demosaiced with the camera's white balance, into 24-bit sRGB
// pictures. It writes nothing.

#include "RawCodec.h"

#include "common/PluginSupport.h"

extern "C" {

__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return vz::plugin::RawLoadFilter();
}

__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return "";
}

__attribute__((visibility("default"))) std::int32_t LibLoadImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    if (!image) return vz::plugin::kBadData;
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t result = vz::plugin::ReadWholeFile(fileName, bytes)) return result;
    return vz::plugin::DecodeRaw(bytes.data(), bytes.size(), *image);
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    return vz::plugin::FreePixels(image);
}

} // extern "C"
