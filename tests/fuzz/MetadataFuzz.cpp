// libFuzzer entry for the metadata a picture file carries: the bytes are a file whose
// EXIF orientation is read (from memory, as the album does) and whose metadata is
// read from disk and carried into a freshly written JPEG, as a save does. An
// EImageError from the carry-over is an accepted outcome; a crash, a sanitizer report,
// another exception, a hang or a huge allocation is a fault.

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/MetadataOrientation.h"
#include "imaging/files/MetadataSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchName(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/vz-metadata-fuzz-" +
           std::to_string(getpid()) + "-" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int orientation = vz::ReadOrientation(bytes, "fuzz input");
    if (orientation < 1 || orientation > 8) std::abort();

    const std::string source = ScratchName("source");
    const std::string target = ScratchName("target.jpg");
    try {
        vz::WriteFileBytes(source, bytes);
        const vz::TMetadataSnapshot metadata = vz::TMetadataSnapshot::Read({source, true});
        vz::TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.SetBitmap(vz::TBitmap32(4, 3, 0xFF336699));
        images.MetadataOrigin = {};
        images.SaveImage(target);
        metadata.WriteInto(target, 4, 3);
        // What was written must read back.
        vz::ReadOrientation(target);
    } catch (const vz::EImageError&) {
    }
    ::unlink(source.c_str());
    ::unlink(target.c_str());
    return 0;
}
