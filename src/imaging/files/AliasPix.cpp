#include "imaging/files/AliasPix.h"

#include "imaging/files/ByteOrder.h"

namespace vz {

bool ReadAliasPixHeader(const TBytes& file, TRAW& raw) {
    if (file.size() < kAliasPixDataOffset) return false;
    if (file[8] != 0 || file[9] != 24) return false;
    raw.Width = GetBE16(file.data());
    raw.Height = GetBE16(file.data() + 2);
    raw.Layout = TRAW::LayoutBGR;
    raw.Arrangement = TRAW::RunLength;
    raw.BottomUp = false;
    raw.DataOffset = kAliasPixDataOffset;
    return true;
}

} // namespace vz
