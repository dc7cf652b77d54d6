/*
 * Builds Paint Shop Pro image files byte by byte from a TPspFile description, so reader tests can
 * use exact files, including malformed ones. MakePsp writes the signature header, a general
 * attributes block, an optional palette, a layer bank and an optional composite image bank. Each
 * layer block carries channel sub-blocks. Block frames every part with a '~BK\0' marker and length
 * fields whose layout depends on Major (3 or later). Channel pixels go through Rows, which packs
 * samples to the bit depth, and then through Pack, unless ReplacePacked or StatedLength override
 * what a channel would honestly say.
 */
#include "unit/imaging/files/PspTestFiles.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace vz::test {

namespace {

void Append(TBytes& out, const TBytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Writes left, top, right, bottom as four little-endian 32-bit values; negative coordinates become
// their two's-complement bit patterns.
void PutRect(TBytes& out, int left, int top, int right, int bottom) {
    for (int v : {left, top, right, bottom})
        PutLE32(out, std::uint32_t(v));
}

// Version 3 blocks carry the first chunk's length in their header; later ones
// begin each chunk with its own length.
TBytes Block(unsigned major, unsigned id, const TBytes& chunk, const TBytes& rest) {
    // Every block starts with the four marker bytes and a 16-bit block id, before its two length
    // fields.
    TBytes out = {'~', 'B', 'K', 0};
    PutLE16(out, id);
    // Version 3 writes the chunk length, then chunk plus rest; chunk 10 and rest 20 give 10, 30.
    // Later versions write the total first, then the chunk length, and both count the 4-byte
    // chunk-length field: 34, 14.
    if (major == 3) {
        PutLE32(out, std::uint32_t(chunk.size()));
        PutLE32(out, std::uint32_t(chunk.size() + rest.size()));
        Append(out, chunk);
    } else {
        PutLE32(out, std::uint32_t(4 + chunk.size() + rest.size()));
        PutLE32(out, std::uint32_t(4 + chunk.size()));
        Append(out, chunk);
    }
    Append(out, rest);
    return out;
}

// The length prefix counts itself, so a 4-byte field list gets the length 8.
TBytes Chunk(const TBytes& fields) {
    TBytes out;
    PutLE32(out, std::uint32_t(4 + fields.size()));
    Append(out, fields);
    return out;
}

// compressBound gives the largest output zlib may need at this size; after compressing at level 9,
// the buffer is cut to the real size. A zlib failure throws std::runtime_error.
TBytes Deflate(const TBytes& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    TBytes out(size);
    if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

// Compression 1 is run-length, 2 is zlib, and any other value leaves the bytes as they are.
TBytes Pack(const TBytes& bytes, unsigned compression) {
    if (compression == 1) return PackRle(bytes);
    if (compression == 2) return Deflate(bytes);
    return bytes;
}

// Rows of `bits`-bit samples, packed most significant bit first.
TBytes Rows(const TPspFile& file, int width, int height, unsigned bits,
            const std::vector<std::uint32_t>& samples) {
    // The row length is rounded up to whole bytes, so width 5 at 4 bits is 20 bits, which gives 3
    // bytes. With PaddedRows it is rounded up again to a multiple of four, so 3 becomes 4.
    std::size_t stride = (std::size_t(width) * bits + 7) / 8;
    if (file.PaddedRows) stride = (stride + 3) & ~std::size_t(3);
    // Zero-filled, because each sample is ORed into place rather than assigned.
    TBytes out(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The sample is masked to `bits` bits and shifted so that earlier pixels take the
            // higher bits. At 4 bits, x 0 shifts by 4 into the high nibble and x 1 shifts by 0
            // into the low nibble; at 8 bits the shift is always 0.
            const std::size_t bit = std::size_t(x) * bits;
            out[stride * y + bit / 8] |= std::uint8_t(
                (samples[std::size_t(y) * width + x] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
        }
    return out;
}

// The channel chunk holds the packed length, the unpacked length (StatedLength replaces the true
// one when set), the bitmap type and the channel type, all inside block id 5 with the packed bytes
// after it.
TBytes Channel(const TPspFile& file, unsigned bitmapType, unsigned channelType, const TBytes& raw) {
    const TBytes packed =
        file.ReplacePacked.empty() ? Pack(raw, file.Compression) : file.ReplacePacked;
    TBytes chunk;
    PutLE32(chunk, std::uint32_t(packed.size()));
    PutLE32(chunk, file.StatedLength.value_or(std::uint32_t(raw.size())));
    PutLE16(chunk, bitmapType);
    PutLE16(chunk, channelType);
    return Block(file.Major, 5, chunk, packed);
}

// Palette block id 2: a 32-bit colour count, then four bytes per colour, taken from bits 0-7, 8-15
// and 16-23 of the value and followed by a zero byte.
TBytes Palette(unsigned major, const std::vector<std::uint32_t>& colours) {
    TBytes chunk, entries;
    PutLE32(chunk, std::uint32_t(colours.size()));
    for (std::uint32_t c : colours)
        entries.insert(entries.end(),
                       {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0});
    return Block(major, 2, chunk, entries);
}

// The channel sub-blocks of a layer or composite image; the composite's bitmap
// types are 8 (image) and 9 (transparency) where a layer's are 0 and 1.
TBytes Channels(const TPspFile& file, const TPspLayer& layer, bool composite = false) {
    const unsigned image = composite ? 8 : 0, transparency = composite ? 9 : 1;
    TBytes out;
    // At 8 bits or fewer, the pixels are indices written as one channel of BitDepth-bit samples.
    // Deeper images get 8-bit channels 1, 2 and 3, taken from bits 16-23, 8-15 and 0-7 of each
    // pixel.
    if (file.BitDepth <= 8) {
        Append(out, Channel(file, image, 0,
                            Rows(file, layer.Width, layer.Height, file.BitDepth, layer.Pixels)));
    } else {
        for (unsigned type = 1; type <= 3; ++type) {
            // Leaving blue out drops only this channel; Layer still writes a channel count of 3.
            if (type == 3 && !layer.WithBlue) continue;
            std::vector<std::uint32_t> samples;
            for (std::uint32_t c : layer.Pixels)
                samples.push_back((c >> (8 * (3 - type))) & 0xFF);
            Append(out,
                   Channel(file, image, type, Rows(file, layer.Width, layer.Height, 8, samples)));
        }
    }
    // The mask is copied into 32-bit samples because Rows takes those, and it is written as an
    // 8-bit channel of the transparency bitmap type.
    if (!layer.Mask.empty()) {
        const std::vector<std::uint32_t> mask(layer.Mask.begin(), layer.Mask.end());
        Append(out, Channel(file, transparency, 0, Rows(file, layer.Width, layer.Height, 8, mask)));
    }
    return out;
}

TBytes Layer(const TPspFile& file, const TPspLayer& layer) {
    TBytes info;
    // Version 3 keeps the name in a zero-padded 256-byte field; later versions write a 16-bit name
    // length, the name and then the layer's Type byte.
    if (file.Major == 3) {
        info.resize(256, 0);
        std::memcpy(info.data(), "Layer", 5);
        info.push_back(0); // normal layer
    } else {
        PutLE16(info, 5);
        info.insert(info.end(), {'L', 'a', 'y', 'e', 'r'});
        info.push_back(layer.Type);
    }
    // The first rectangle is the saved pixels grown by Margin on each side. The second is the
    // saved pixels relative to that extent. For Left 10, Width 4 and Margin 2, the first spans 8
    // to 16 and the second 2 to 6, plus RectExtra on the right edge.
    const int m = layer.Margin;
    PutRect(info, layer.Left - m, layer.Top - m, layer.Left + layer.Width + m,
            layer.Top + layer.Height + m);
    PutRect(info, m, m, m + layer.Width + layer.RectExtra, m + layer.Height);
    // Opacity, blend and the visible flag, followed by two zero bytes.
    info.insert(info.end(), {layer.Opacity, layer.Blend, std::uint8_t(layer.Visible), 0, 0});
    PutRect(info, 0, 0, 0, 0);
    PutRect(info, 0, 0, 0, 0);
    info.insert(info.end(), {0, 0, 0}); // mask linked, disabled, inverted
    PutLE16(info, 5);
    info.resize(info.size() + 40, 0); // blend ranges
    TBytes counts;
    // Bitmap count: 1, or 2 when a mask is written. Channel count: 1 for indexed depths, 3
    // otherwise.
    PutLE16(counts, layer.Mask.empty() ? 1 : 2);
    PutLE16(counts, file.BitDepth <= 8 ? 1 : 3);
    // In version 3 the counts join the layer's info chunk. Later versions give them their own
    // length-prefixed chunk, placed ahead of the channel blocks in the block's rest.
    if (file.Major == 3) {
        Append(info, counts);
        return Block(3, 4, info, Channels(file, layer));
    }
    TBytes rest = Chunk(counts);
    Append(rest, Channels(file, layer));
    return Block(file.Major, 4, info, rest);
}

// Block id 17 with no rest: size, bit depth, compression, a constant 1, a colour count of
// 2^BitDepth (2^24 above 8 bits) and a flag that is 1 for the thumbnail.
TBytes CompositeAttributes(const TPspFile& file, int width, int height, bool thumbnail) {
    TBytes fields;
    PutLE32(fields, std::uint32_t(width));
    PutLE32(fields, std::uint32_t(height));
    PutLE16(fields, file.BitDepth);
    PutLE16(fields, thumbnail ? 3 : file.Compression); // the thumbnail is a JPEG
    PutLE16(fields, 1);
    PutLE32(fields, file.BitDepth <= 8 ? 1u << file.BitDepth : 1u << 24);
    PutLE16(fields, thumbnail ? 1 : 0);
    return Block(file.Major, 17, fields, {});
}

// A bank listing a full-size JPEG thumbnail and the full composite, then their
// images in that order. The thumbnail's JPEG data is left as a stub: readers of
// the composite skip it.
TBytes CompositeBank(const TPspFile& file, const TPspLayer& composite) {
    TBytes counts;
    PutLE16(counts, 1);
    PutLE16(counts, file.BitDepth <= 8 ? 1 : 3);
    TBytes count;
    // The bank lists two composite images, the thumbnail and the full composite, and their
    // attribute blocks follow in that order.
    PutLE32(count, 2);
    TBytes rest = CompositeAttributes(file, composite.Width, composite.Height, true);
    Append(rest, CompositeAttributes(file, composite.Width, composite.Height, false));
    TBytes jpeg;
    // The stub is only a JPEG start marker and end marker. Its stated unpacked size is width *
    // height * 3.
    const TBytes jpegData = {0xFF, 0xD8, 0xFF, 0xD9};
    PutLE32(jpeg, std::uint32_t(jpegData.size()));
    PutLE32(jpeg, std::uint32_t(composite.Width * composite.Height * 3));
    PutLE16(jpeg, 5);
    Append(rest, Block(file.Major, 18, jpeg, jpegData));
    // The full composite is image block id 9: one bitmap, the channel count, and then channels
    // using the composite bitmap types. The whole bank is block id 16.
    Append(rest, Block(file.Major, 9, counts, Channels(file, composite, true)));
    return Block(file.Major, 16, count, rest);
}

} // namespace

// Greedy packing. A run of 3 or more equal bytes becomes 128 + run and the byte; anything else is
// copied as literals with a count byte. For {7,7,7,7,1,2} the output is {132,7,2,1,2}. Empty input
// gives empty output.
TBytes PackRle(const TBytes& bytes) {
    TBytes out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t run = 1;
        // Runs stop at 127, so 128 + run never exceeds 255.
        while (i + run < bytes.size() && run < 127 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 3) {
            out.insert(out.end(), {std::uint8_t(128 + run), bytes[i]});
            i += run;
            continue;
        }
        std::size_t literal = 0;
        // A literal stretch stops before any place where three equal bytes begin, so such runs are
        // packed as runs. It also stops at 128 bytes, which the reader still takes as a literal
        // count. It always takes at least one byte, because a triple at i would already have been
        // a run.
        while (i + literal < bytes.size() && literal < 128 &&
               !(i + literal + 2 < bytes.size() && bytes[i + literal] == bytes[i + literal + 1] &&
                 bytes[i + literal] == bytes[i + literal + 2]))
            ++literal;
        out.push_back(std::uint8_t(literal));
        out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + literal);
        i += literal;
    }
    return out;
}

TBytes MakePsp(const TPspFile& file) {
    // The signature is copied into a zero-filled 32-byte field, followed by the 16-bit major
    // version and a minor version of 0.
    TBytes out(32, 0);
    std::memcpy(out.data(), "Paint Shop Pro Image File\n\x1a", 27);
    PutLE16(out, file.Major);
    PutLE16(out, 0);
    TBytes attributes;
    PutLE32(attributes, std::uint32_t(file.Width));
    PutLE32(attributes, std::uint32_t(file.Height));
    // Eight zero bytes of resolution, the unit byte, compression, bit depth, a constant 1, the
    // colour count, a greyscale flag, width * height * 3, a zero, and the layer count, all in
    // block id 0.
    attributes.resize(attributes.size() + 8, 0); // resolution
    attributes.push_back(1);                     // pixels per inch
    PutLE16(attributes, file.Compression);
    PutLE16(attributes, file.BitDepth);
    PutLE16(attributes, 1);
    PutLE32(attributes, file.BitDepth <= 8 ? 1u << file.BitDepth : 1u << 24);
    attributes.push_back(0); // not greyscale
    PutLE32(attributes, std::uint32_t(file.Width * file.Height * 3));
    PutLE32(attributes, 0);
    PutLE16(attributes, std::uint16_t(file.Layers.size()));
    Append(out, Block(file.Major, 0, attributes, {}));
    if (!file.Palette.empty()) Append(out, Palette(file.Major, file.Palette));
    TBytes layers;
    for (const TPspLayer& layer : file.Layers)
        Append(layers, Layer(file, layer));
    // Version 3 wraps the layers in block id 3 with an empty chunk. Later versions build the
    // header by hand, with only the layers' total length, because Block would add a chunk-length
    // field.
    if (!file.Layers.empty())
        Append(
            out, file.Major == 3 ? Block(3, 3, {}, layers) : [&] {
                TBytes bank = {'~', 'B', 'K', 0};
                PutLE16(bank, 3);
                PutLE32(bank, std::uint32_t(layers.size()));
                Append(bank, layers);
                return bank;
            }());
    // The composite bank is written whenever Composite is set, whatever Major is.
    if (file.Composite) Append(out, CompositeBank(file, *file.Composite));
    return out;
}

} // namespace vz::test
