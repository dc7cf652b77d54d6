// WebP image plug-in on libwebp: reads ".webp" files (the first frame of an
// animation) into 24-bit pictures, or 32-bit with alpha, handing over their colour
// profile, and writes them with the options text "quality=0..100" and "lossless=1".

#include "WebpCodec.h"

#include "common/PluginProfiles.h"
#include "common/PluginSupport.h"
#include "common/PluginWriter.h"

namespace {

// The profiles of the pictures loaded and not yet freed.
vz::plugin::TPluginProfiles& Profiles() {
    static vz::plugin::TPluginProfiles profiles;
    return profiles;
}

} // namespace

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
    const std::int32_t result = vz::plugin::DecodeWebp(bytes.data(), bytes.size(), *image);
    if (result == vz::plugin::kOk)
        Profiles().Keep(image->Pixels, vz::plugin::WebpIccProfile(bytes.data(), bytes.size()));
    return result;
}

__attribute__((visibility("default"))) std::int32_t
LibGetIccProfile(const TImageContainer* image, const std::uint8_t** profile, std::int32_t* size) {
    if (!image || !profile || !size) return vz::plugin::kBadData;
    const std::vector<std::uint8_t>* kept = Profiles().Find(image->Pixels);
    *profile = kept ? kept->data() : nullptr;
    *size = kept ? std::int32_t(kept->size()) : 0;
    return vz::plugin::kOk;
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    if (image) Profiles().Forget(image->Pixels);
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
