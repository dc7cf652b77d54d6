/*
 * Fills a TRawImage description from the 10-byte header; the run-length packets after it are not
 * read here.
 */
#include "imaging/files/AliasPix.h"

#include "imaging/files/ByteOrder.h"

namespace vz {

bool ReadAliasPixHeader(const TBytes& file, TRawImage& raw) {
    if (file.size() < kAliasPixDataOffset) return false;
    // Bytes 8 and 9 are the big-endian bits-per-pixel field, so it must read exactly 24.
    if (file[8] != 0 || file[9] != 24) return false;
    raw.Width = GetBE16(file.data());
    raw.Height = GetBE16(file.data() + 2);
    raw.Layout = TRawImage::LayoutBGR;
    raw.Arrangement = TRawImage::RunLength;
    raw.BottomUp = false;
    raw.DataOffset = kAliasPixDataOffset;
    return true;
}

} // namespace vz
