#pragma once

#include "imaging/files/ByteOrder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vz::test {

// A layer (or the composite image) as the test writes it: its saved rectangle on
// the canvas and its pixels, row by row.
struct TPspLayer {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // 0xAARRGGBB for colour images (alpha not written), palette indices otherwise.
    std::vector<std::uint32_t> Pixels;
    std::vector<std::uint8_t> Mask; // transparency mask; none when empty
    std::uint8_t Opacity = 255;
    std::uint8_t Blend = 0;
    std::uint8_t Type = 1; // version 4+ layer type (1 raster, 3 vector ...)
    bool Visible = true;
    bool WithBlue = true; // false leaves the blue channel out (colour images)
    int RectExtra = 0;    // added to the saved rectangle's right edge only
    // The layer's extent reaches this far beyond its saved pixels on every side;
    // the saved rectangle is written relative to the extent.
    int Margin = 0;
};

struct TPspFile {
    unsigned Major = 5; // 3 = Paint Shop Pro 5 layout, 4+ = later layout
    unsigned Compression = 0;
    int Width = 1, Height = 1;
    unsigned BitDepth = 24;
    bool PaddedRows = false;            // channel rows padded to four bytes
    std::vector<std::uint32_t> Palette; // main palette block when not empty
    std::vector<TPspLayer> Layers;
    std::optional<TPspLayer> Composite; // composite image bank (versions 4+)
    TBytes ReplacePacked;               // when not empty: the packed data of every channel
    // When set, the unpacked length every channel states instead of its own.
    std::optional<std::uint32_t> StatedLength;
};

// A Paint Shop Pro file written independently of the reader.
TBytes MakePsp(const TPspFile& file);

// The run-length packing of Paint Shop Pro channels: count > 128 repeats the
// next byte count - 128 times, otherwise count literal bytes follow.
TBytes PackRle(const TBytes& bytes);

} // namespace vz::test
