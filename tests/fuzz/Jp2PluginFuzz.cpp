// Feeds arbitrary bytes to the JPEG 2000 plug-in's reader, compiled in: the first
// byte picks the extension it is told, the rest is the file. Any result code is
// fine; a crash, an abort inside the decoder, a sanitizer report, a hang or a huge
// allocation is a finding.

#include "MemoryFile.h"
#include "imaging/files/ImagePluginAbi.h"

#include <cstddef>
#include <cstdint>

extern "C" std::int32_t LibLoadImage(const char* fileName, const char* extension,
                                     TImageContainer* image);
extern "C" std::int32_t LibFreeImage(TImageContainer* image);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const vz::fuzz::TMemoryFile file(bytes + 1, size - 1);
    if (!file.Ok()) return 0;
    static const char* const kExtensions[] = {"JP2", "J2K", "JPC"};
    TImageContainer image{};
    if (LibLoadImage(file.Name().c_str(), kExtensions[bytes[0] % 3], &image) == 0) {
        const auto* pixels = static_cast<const volatile std::uint8_t*>(image.Pixels);
        (void)pixels[std::size_t(image.Height - 1) * image.BytesPerLine + image.BytesPerLine - 1];
        LibFreeImage(&image);
    }
    return 0;
}
