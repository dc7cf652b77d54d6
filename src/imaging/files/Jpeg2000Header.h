#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vz {

// What the image and tile size marker (SIZ) of a JPEG 2000 code stream promises.
// Plain C++ without exceptions and without the rest of the program, so that the
// JPEG 2000 plug-in checks a file with the same code as the program before handing
// it to its decoder.
struct TJpeg2000Size {
    std::uint64_t Width = 0, Height = 0; // of the image area
    std::uint64_t Tiles = 0;             // tiles across times tiles down
    std::uint32_t Components = 0;
};

// Reads up to `count` bytes at `offset` into `buffer`; returns how many it read.
using TJpeg2000Reader =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer, std::size_t count)>;

// Finds the SIZ marker of a bare code stream, or of the first code stream box of a
// JP2 file, in a file of `fileSize` bytes. False when there is none or it is
// malformed (the decoder then refuses the file itself).
bool ReadJpeg2000Size(const TJpeg2000Reader& read, std::uint64_t fileSize, TJpeg2000Size& size);

// Whether decoding a code stream of this size stays within the program's limits:
// sides and pixels as for every picture, and few enough tiles and components, since
// the decoder keeps a parameter record for every tile and component before it reads
// a single sample.
bool Jpeg2000SizeAcceptable(const TJpeg2000Size& size);

} // namespace vz
