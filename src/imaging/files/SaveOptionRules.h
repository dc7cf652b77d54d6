#pragma once

#include "imaging/files/SaveOptions.h"

#include <string>

namespace vz {

// The rules the save options dialog applies to a TSaveOptions record, shared with
// the command-line tool so that both write the same files.

// The ADA choices kept in the record's 66-byte entry header.
struct TAdaChoice {
    int Model = 6;       // 1..7: Gray Scale, Paletted, RGB, CMY, CMYK, YCbCr, YUV
    int Codec = 5;       // 2 Standard, 3 Huffman, 4 (not offered), 5 JPEG
    int ChannelSize = 8; // 8, 16 or 32 bits

    bool operator==(const TAdaChoice&) const = default;
};

// Only RGB and CMY keep wide channels (others go back to 8 bits), and the JPEG
// codec always stores YCbCr.
TAdaChoice CorrectAdaChoice(TAdaChoice choice);

// Offsets of the choices in the ADA entry header (32-bit little-endian fields).
constexpr int kAdaHeaderCodec = 0;
constexpr int kAdaHeaderModel = 36;
constexpr int kAdaHeaderChannelSize = 44;

void SetAdaChoice(TSaveOptions& options, const TAdaChoice& choice);
TAdaChoice AdaChoiceOf(const TSaveOptions& options);

// The dialog's defaults: ADA YCbCr/JPEG/8 bit with alpha, JPEG quality 90 not
// progressive, JPEG 2000 rate 0.0756, TIFF LZW with alpha.
TSaveOptions DefaultSaveOptions();

// The JPEG 2000 rate text of a gauge position: position / 10000 with a point and
// no trailing zeros (756 -> "0.0756", 2100 -> "0.21").
std::string Jpeg2000RateText(int position);

} // namespace vz
