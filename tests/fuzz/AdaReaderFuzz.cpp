// libFuzzer entry for the ADA reader: the bytes are read as the registry reads a
// ".ada" file (first image, alpha merge), then walked entry by entry and searched by
// name. Clear errors (EImageError) are the expected outcome of damaged input; a crash,
// a sanitizer report, a hang or a large allocation is a fault.

#include "imaging/files/AdaFormat.h"
#include "imaging/files/AdaMultiImage.h"
#include "MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::istringstream StreamOf(const std::uint8_t* data, std::size_t size) {
    return std::istringstream(std::string(reinterpret_cast<const char*>(data), size),
                              std::ios::binary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::istringstream in = StreamOf(data, size);
        vz::TPicture picture;
        vz::ReadAdaStream(in, picture);
    } catch (const vz::EImageError&) {
    }
    try {
        std::istringstream in = StreamOf(data, size);
        vz::TAdaMultiImage ada;
        if (ada.LoadFromStream(in)) {
            for (int i = 0; i < 16 && ada.NextImage().Kind != 0; ++i) {
            }
            ada.LoadEntry("MAIN", "ALPI");
            ada.LoadEntry("MAIN", "NORI");
        }
    } catch (const vz::EImageError&) {
    }
    try { // as a file, with the checks of the container
        const vz::fuzz::TMemoryFile file(data, size);
        vz::TPicture picture;
        if (file.Ok()) vz::ReadAda(file.Name(), picture);
    } catch (const vz::EImageError&) {
    }
    return 0;
}
