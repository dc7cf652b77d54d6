// libFuzzer entry for the WebP plug-in's decoder and its colour profile reader: the
// bytes are a file read from memory. A refusal with a result code is the expected
// outcome of damaged input; a crash, a sanitizer report, a hang or a huge allocation is
// a fault.

#include "webp/WebpCodec.h"

#include "common/PluginSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

// The program accepts pictures far above the fuzzing allocation limit, and a few
// bytes can claim one; here pictures above a megapixel are refused as too large, so
// that the decoders' own buffers stay within that limit.
constexpr long long kFuzzPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TImageContainer image{};
    if (vz::plugin::DecodeWebp(data, size, image, kFuzzPixels) == vz::plugin::kOk) {
        // Touches the last pixel: a record smaller than its size claims shows here.
        const auto* pixels = static_cast<const volatile std::uint8_t*>(image.Pixels);
        const std::size_t last = std::size_t(image.BytesPerLine) * std::size_t(image.Height - 1) +
                                 std::size_t(image.BytesPerLine) - 1;
        (void)pixels[last];
        vz::plugin::FreePixels(&image);
    }
    // A profile is never larger than the file that holds it.
    if (vz::plugin::WebpIccProfile(data, size).size() > size) __builtin_trap();
    return 0;
}
