#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// What a JPEG's header segments say about its embedded EXIF thumbnail, read
// without decoding anything: the thumbnail's own JPEG bytes (the second image
// directory's JPEGInterchangeFormat), the size of the picture from its frame
// header, and the picture's colour profile, which the thumbnail shares.
struct TExifThumbnail {
    std::span<const std::uint8_t> Jpeg; // within the file's bytes; empty when none
    int PictureWidth = 0;               // 0 when the frame header was not reached
    int PictureHeight = 0;
    std::vector<std::uint8_t> IccProfile; // checked; empty when none or damaged
};

// Walks the segments up to the image data. Never throws: damaged, truncated or
// contradictory segments just leave the fields empty (the caller then decodes
// the picture itself, whose reader reports the damage). Only a thumbnail that
// lies wholly inside the EXIF segment and starts like a JPEG is handed back.
TExifThumbnail FindExifThumbnail(std::span<const std::uint8_t> file);

} // namespace vz
