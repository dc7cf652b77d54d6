#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vz {

// The save options shared by the option writers (ADA, JPEG, JPEG 2000, TIFF), the
// save options dialog and batch conversion. A new record holds the zero defaults;
// the dialog's defaults are applied by the dialog (and by vistello-cli).
struct TSaveOptions {
    // Write into memory and decode back into the given bitmap instead of writing the file.
    bool Preview = false;
    // The 66-byte ADA entry header, copied byte for byte into the file; the dialog
    // sets its codec, colour model and channel size, every other byte stays 0.
    std::array<std::uint8_t, 66> AdaHeader{};
    bool AdaAlpha = false;
    std::uint8_t JpegQuality = 0; // 0..100
    bool JpegProgressive = false;
    std::string Jpeg2000Rate;
    std::uint32_t TiffCompression = 0;
    bool TiffWithoutAlpha = false;
    // The options text handed to the plug-ins that alone write a format (WebP, AVIF,
    // JPEG XL), e.g. "quality=80" or "lossless=1"; empty for the plug-in's defaults.
    std::string PluginOptions;
};

} // namespace vz
