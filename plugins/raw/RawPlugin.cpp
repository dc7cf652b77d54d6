// Camera RAW image plug-in on LibRaw: reads the raw files of digital cameras at
// full size, demosaiced with the camera's white balance, into 24-bit sRGB
// pictures; for thumbnails the camera's embedded preview when it is large enough.
// It writes nothing.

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
    // For a thumbnail the camera's own preview will do, when it is large enough.
    const double thumbnail = vz::plugin::NumberOption(image->Options, "thumbnail", 0, 0, 1e6);
    return vz::plugin::DecodeRawFile(fileName, int(thumbnail), *image);
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    return vz::plugin::FreePixels(image);
}

} // extern "C"
