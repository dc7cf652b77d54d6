/*
 * Builds the fixed Photoshop header byte by byte in big-endian order; the lengths written must add
 * up to kPhotoshopDataOffset.
 */
#include "imaging/files/PhotoshopWriter.h"

#include "imaging/files/ByteOrder.h"

namespace vz {

namespace {

// Each resource takes 12 bytes before its data. The three data lengths used here are even, so no
// padding byte is added.
void PutResource(TBytes& out, unsigned id, std::initializer_list<std::uint8_t> data) {
    out.insert(out.end(), {'8', 'B', 'I', 'M'});
    PutBE16(out, id);
    PutBE16(out, 0); // empty name
    PutBE32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data);
}

} // namespace

TBytes PhotoshopHeader(int width, int height) {
    TBytes out;
    out.reserve(kPhotoshopDataOffset);
    out.insert(out.end(), {'8', 'B', 'P', 'S'});
    PutBE16(out, 1);
    out.resize(out.size() + 6, 0); // reserved
    // Channel count 3, then height before width, 8 bits per channel, and colour mode 3 (RGB).
    PutBE16(out, 3);
    PutBE32(out, std::uint32_t(height));
    PutBE32(out, std::uint32_t(width));
    PutBE16(out, 8);
    PutBE16(out, 3);
    PutBE32(out, 0);  // colour mode data
    // 70 covers the three resources at 28 + 20 + 22 bytes. With the 34 bytes before, 4 for layers
    // and 2 for compression, the pixels start at 110.
    PutBE32(out, 70); // image resources
    PutResource(out, 1005,
                {0x00, 0x96, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x96, 0x00, 0x00, 0x00, 0x01,
                 0x00, 0x05});
    PutResource(out, 1011, {0, 0, 0, 0, 0, 0, 0, 0});
    PutResource(out, 10000, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02});
    PutBE32(out, 0); // layer and mask information
    PutBE16(out, 0); // raw data
    return out;
}

} // namespace vz
