/*
 * Sets a WebP file's ICCP chunk by parsing the file into a libwebp mux object, setting the chunk
 * and assembling a new file.
 */
#include "imaging/files/WebpProfile.h"

#include "imaging/core/ImageError.h"

#include <webp/mux.h>

#include <memory>

namespace vz {

namespace {

struct TMuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

} // namespace

std::vector<std::uint8_t> WebpWithIccProfile(std::span<const std::uint8_t> file,
                                             std::span<const std::uint8_t> profile) {
    const WebPData input{file.data(), file.size()};
    // With copy_data 0 the mux refers to file's bytes, so they must stay valid until assembly; the
    // profile chunk below is copied (1).
    const std::unique_ptr<WebPMux, TMuxDeleter> mux(WebPMuxCreate(&input, 0));
    if (!mux) throw EImageError("The WebP file cannot be taken apart for its colour profile");
    const WebPData icc{profile.data(), profile.size()};
    WebPData output{};
    if (WebPMuxSetChunk(mux.get(), "ICCP", &icc, 1) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &output) != WEBP_MUX_OK)
        throw EImageError("The colour profile cannot be put into the WebP file");
    // The assembled buffer belongs to libwebp, so it is copied out and then freed.
    std::vector<std::uint8_t> bytes(output.bytes, output.bytes + output.size);
    WebPDataClear(&output);
    return bytes;
}

} // namespace vz
