#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/FileIO.h"

#include <cstdint>
#include <string>

namespace vz {

// Raw pixel block engine: turns uninterpreted pixel bytes at `DataOffset` of a file
// into a 24-bit `Bitmap`, and a bitmap back into such a block, as the caller
// describes them. Data shorter than the parameters promise is not an error: what is
// missing stays black. Invalid parameters (unknown layout or arrangement, negative
// or oversized dimensions, negative offset) raise EImageError.
class TRawImage {
public:
    enum : std::uint8_t {
        LayoutGray = 0,
        LayoutRGB = 1,
        LayoutBGR = 2,
        LayoutCMY = 3,
        LayoutCMYK = 4
    };
    enum : std::uint8_t { Interleaved = 0, RunLength = 1, Planar = 2 };

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t Layout = LayoutGray;
    std::int32_t DataOffset = 0;
    bool BottomUp = false;
    std::uint8_t Arrangement = Interleaved;
    TPicture Bitmap;

    // Reads the file with the current parameters into `Bitmap`.
    void LoadRaw(const std::string& fileName);
    // Writes `Bitmap` with the current parameters; with a non-zero `DataOffset` the
    // first `DataOffset` bytes of the present file are kept in front of the pixels.
    void SaveRaw(const std::string& fileName) const;

    // The same two operations on bytes in memory: `file` is the whole file, and
    // `prefix` is the present content whose first `DataOffset` bytes are kept.
    void DecodeRaw(const TBytes& file);
    TBytes EncodeRaw(const TBytes& prefix) const;

    // Bytes one pixel takes in the file for `Layout`.
    int BytesPerPixel() const;
    // Bytes of uncompressed pixel data the parameters describe.
    std::uint64_t PixelDataSize() const;

private:
    void CheckParameters() const;
};

} // namespace vz
