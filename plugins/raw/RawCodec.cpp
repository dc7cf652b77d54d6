#include "RawCodec.h"

#include "common/PluginSupport.h"

#include <libraw/libraw.h>

#include <memory>

namespace vz::plugin {

const char* RawLoadFilter() {
    return "Camera RAW (24 bit)|*.dng;*.nef;*.nrw;*.cr2;*.cr3;*.crw;*.arw;*.srf;*.sr2;*.orf;"
           "*.rw2;*.raf;*.pef;*.srw;*.x3f;*.3fr;*.mrw;*.kdc;*.erf;*.mef;*.mos;*.iiq;*.rwl";
}

std::int32_t DecodeRaw(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                       unsigned memoryLimitMb, long long maxPixels) {
    if (!data || size == 0) return kBadData;
    // LibRaw keeps large tables inside the object: too big for the stack.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                        LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    libraw_output_params_t& params = raw->imgdata.params;
    params.max_raw_memory_mb = memoryLimitMb;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    if (raw->open_buffer(const_cast<std::uint8_t*>(data), size) != LIBRAW_SUCCESS) return kBadData;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // The raw frame and the picture made from it must both be within limits.
    for (const auto& [w, h] : {std::pair{int(sizes.raw_width), int(sizes.raw_height)},
                               std::pair{int(sizes.width), int(sizes.height)}})
        if (const std::int32_t result = SizeResult(w, h, maxPixels)) return result;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return kBadData;
    int width = 0, height = 0, colors = 0, bits = 0;
    raw->get_mem_image_format(&width, &height, &colors, &bits);
    if (colors != 3 || bits != 8) return kBadData;
    if (const std::int32_t result = SizeResult(width, height, maxPixels)) return result;
    std::uint8_t* pixels = NewPixels(width, height, 3);
    if (!pixels) return kTooLarge;
    if (raw->copy_mem_image(pixels, width * 3, 1) != LIBRAW_SUCCESS) {
        delete[] pixels;
        return kBadData;
    }
    HandOver(image, width, height, 3, 3, pixels);
    return kOk;
}

} // namespace vz::plugin
