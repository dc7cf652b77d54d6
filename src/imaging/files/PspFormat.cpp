/*
 * Decodes this layered raster format into a TPicture, either by flattening its layers or by taking
 * the stored full-size composite image. DecodePsp checks the 36-byte header and major version and
 * picks a TLayout for version 3 or for the later layout. TPspDecoder splits the file into blocks,
 * reads the image attributes and palette, then reads every layer's description before decoding any
 * pixels. TFieldReader bounds each field read within its chunk, and ReadChannel unpacks one
 * channel and checks its size against the layer rectangle. Draw composites channels over an RGBA
 * canvas, which ToPicture turns into palette, 24-bit or 32-bit output. ReadImageAttributes must
 * run before any layer or composite is read, since the canvas size, depth and compression come
 * from it.
 */
#include "imaging/files/PspFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/ZlibStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>

namespace vz {

namespace {

using TSpan = std::span<const std::uint8_t>;

// DecodePsp compares every byte of this array except its terminating null against the start of the
// file.
constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
// Blocks start right after this fixed header; the major version is the little-endian 16-bit value
// at offset 32 inside it.
constexpr std::size_t kFileHeaderSize = 36;
// Every block begins with these four bytes, and TLayout::Blocks rejects any block that does not.
constexpr std::uint8_t kBlockMarker[4] = {'~', 'B', 'K', 0};
// Major 3 uses the older block layout, majors 4 to 7 share the later one, and any major outside
// 3..7 is refused.
constexpr unsigned kOldestMajor = 3, kNewestMajor = 7;

// Only the ids the decoder acts on; every loop that walks blocks passes over blocks with any other
// id.
enum TBlockId : unsigned {
    kImageBlock = 0,
    kColorBlock = 2,
    kLayerBankBlock = 3,
    kLayerBlock = 4,
    kChannelBlock = 5,
    kCompositeImageBlock = 9,
    kCompositeBankBlock = 16,
    kCompositeAttributesBlock = 17,
    kJpegCompositeBlock = 18,
};

enum TCompression : unsigned { kNone = 0, kRle = 1, kLz77 = 2 };
// Composite images use types 8 and 9 in place of 0 and 1 for their image and transparency
// channels, so ReadContent picks the pair by where the channels come from.
enum TBitmapType : unsigned {
    kImageBitmap = 0,
    kTransparencyMask = 1,
    kUserMask = 2,
    kCompositeBitmap = 8,
    kCompositeTransparency = 9,
};
// ReadContent sends image channels of type red, green or blue to those slots, and any other type,
// composite included, to the index slot.
enum TChannelType : unsigned { kComposite = 0, kRed = 1, kGreen = 2, kBlue = 3 };

EImageError Truncated(const std::string& what) {
    return EImageError("Paint Shop Pro " + what + ": file is truncated");
}

// Largest output one byte of packed data can stand for, per compression.
unsigned MaxExpansion(unsigned compression) {
    // Deflate output is bounded at about 1032 times its input; in UnpackRle a run of up to 127
    // bytes costs two input bytes, so about 64; uncompressed data maps byte for byte.
    return compression == kLz77 ? 1032 : compression == kRle ? 64 : 1;
}

struct TRect {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // The rectangle is half-open, so one from 10 to 16 is 6 wide; an inverted one gives a negative
    // size, which ReadContent rejects.
    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
};

// Reads the little-endian fields of one chunk; a field past its end raises.
class TFieldReader {
public:
    TFieldReader(TSpan bytes, const char* what) : bytes_(bytes), what_(what) {}
    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16() { return GetLE16(Take(2)); }
    std::uint32_t U32() { return GetLE32(Take(4)); }
    std::int32_t I32() { return std::int32_t(U32()); }
    void Skip(std::size_t n) { Take(n); }
    TRect Rect() {
        TRect r;
        r.Left = I32();
        r.Top = I32();
        r.Right = I32();
        r.Bottom = I32();
        return r;
    }

private:
    const std::uint8_t* Take(std::size_t n) {
        // Comparing against the remaining size, instead of adding n to pos_, cannot overflow,
        // because pos_ never passes the span's size.
        if (n > bytes_.size() - pos_)
            throw EImageError(std::string("Paint Shop Pro ") + what_ + " is too short");
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    TSpan bytes_;
    const char* what_;
    std::size_t pos_ = 0;
};

struct TBlock {
    unsigned Id = 0;
    TSpan Content;               // everything after the block header
    std::size_t InitialSize = 0; // version 3: length of the first data chunk
};

// The two block layouts: version 3 headers carry the first chunk's length, later
// versions start every chunk with its own length instead.
class TLayout {
public:
    explicit TLayout(bool version3) : version3_(version3) {}

    // Each header is the marker, a 16-bit id, in version 3 a 32-bit first-chunk length at offset
    // 6, and last a 32-bit content length. A later-version header with length 20 takes 10 + 20
    // bytes, and the next block must start right after; the whole span must be used up by whole
    // blocks.
    std::vector<TBlock> Blocks(TSpan bytes) const {
        const std::size_t headerSize = version3_ ? 14 : 10;
        std::vector<TBlock> blocks;
        while (!bytes.empty()) {
            if (bytes.size() < headerSize) throw Truncated("block header");
            if (std::memcmp(bytes.data(), kBlockMarker, sizeof kBlockMarker) != 0)
                throw EImageError("Paint Shop Pro block marker is missing");
            TBlock block;
            block.Id = GetLE16(bytes.data() + 4);
            if (version3_) block.InitialSize = GetLE32(bytes.data() + 6);
            const std::uint32_t total = GetLE32(bytes.data() + headerSize - 4);
            bytes = bytes.subspan(headerSize);
            if (total > bytes.size()) throw Truncated("block " + std::to_string(block.Id));
            // Keeps FirstChunk's split of a version 3 block within the block's own content.
            if (block.InitialSize > total)
                throw EImageError("Paint Shop Pro block " + std::to_string(block.Id) +
                                  " has a chunk longer than itself");
            block.Content = bytes.first(total);
            bytes = bytes.subspan(total);
            blocks.push_back(block);
        }
        return blocks;
    }

    // The block's first data chunk (its fields); `rest` becomes what follows it.
    TSpan FirstChunk(const TBlock& block, TSpan& rest) const {
        // In later versions the first chunk is simply the first length-prefixed chunk of the
        // content.
        if (!version3_) {
            rest = block.Content;
            return NextChunk(rest);
        }
        rest = block.Content.subspan(block.InitialSize);
        return block.Content.first(block.InitialSize);
    }

    // A chunk that starts with its own length (later versions only).
    static TSpan NextChunk(TSpan& rest) {
        if (rest.size() < 4) throw Truncated("chunk");
        const std::uint32_t size = GetLE32(rest.data());
        // The length counts its own four bytes, so a length of 12 leaves 8 bytes of fields, and a
        // length under 4 could not even hold itself.
        if (size < 4 || size > rest.size())
            throw EImageError("Paint Shop Pro chunk length " + std::to_string(size) +
                              " does not fit its block");
        const TSpan fields = rest.subspan(4, size - 4);
        rest = rest.subspan(size);
        return fields;
    }

    bool Version3() const { return version3_; }

private:
    bool version3_;
};

struct TImageAttributes {
    int Width = 0, Height = 0;
    unsigned Compression = kNone;
    unsigned BitDepth = 24;
};

// Applied to the main image attributes and to each full-size composite's before anything sized by
// them is allocated or decoded.
void CheckAttributes(const TImageAttributes& a) {
    if (a.Compression > kLz77)
        throw EImageError("Unsupported Paint Shop Pro compression " +
                          std::to_string(a.Compression));
    if (a.BitDepth != 1 && a.BitDepth != 4 && a.BitDepth != 8 && a.BitDepth != 24)
        throw EImageError("Unsupported Paint Shop Pro bit depth " + std::to_string(a.BitDepth));
    CheckImageSize(a.Width, a.Height);
}

// One decompressed channel of a layer or composite image.
struct TChannel {
    unsigned BitmapType = 0, ChannelType = 0;
    unsigned Bits = 8;
    std::size_t Stride = 0;
    TBytes Data;

    // Sub-byte pixels are packed most significant bits first: with 4 bits and x = 3, bit is 12, so
    // byte 1 is shifted by 8 - 4 - 4 = 0 and masked to its low nibble. There is no bounds check;
    // callers keep x and y inside the channel's rectangle.
    unsigned At(std::int64_t x, std::int64_t y) const {
        const std::uint8_t* row = Data.data() + Stride * std::size_t(y);
        if (Bits == 8) return row[x];
        const std::size_t bit = std::size_t(x) * Bits;
        return (row[bit / 8] >> (8 - Bits - bit % 8)) & ((1u << Bits) - 1);
    }
};

// Unpacks at most `size` bytes; stops early where the data ends.
TBytes UnpackRle(TSpan in, std::size_t size) {
    TBytes out;
    out.reserve(size);
    std::size_t pos = 0;
    while (out.size() < size && pos < in.size()) {
        // A count above 128 is a run of count - 128 copies of the next byte; 128 or less copies
        // that many literal bytes. So 0x83 0x07 gives three 7s, and 0x02 0x01 0x02 gives 1, 2.
        unsigned count = in[pos++];
        const bool run = count > 128;
        if (run) count -= 128;
        // Checked before copying so that neither a run nor a literal can push the output past
        // `size`.
        if (count > size - out.size())
            throw EImageError("Paint Shop Pro run-length channel overflows its size");
        if (run) {
            if (pos >= in.size()) throw Truncated("run-length channel");
            out.insert(out.end(), count, in[pos++]);
        } else {
            if (count > in.size() - pos) throw Truncated("run-length channel");
            out.insert(out.end(), in.begin() + pos, in.begin() + pos + count);
            pos += count;
        }
    }
    return out;
}

// The channel's bytes, at most `maxSize` of them; the caller checks their count.
TBytes Unpack(TSpan in, std::size_t maxSize, unsigned compression) {
    if (compression == kRle) return UnpackRle(in, maxSize);
    if (compression == kLz77) return ZlibInflate(in, maxSize);
    // Taking one byte more than the largest valid size makes an overlong raw channel fail
    // ReadChannel's size check instead of being cut to fit.
    return TBytes(in.begin(), in.begin() + std::min(in.size(), maxSize + 1));
}

// A channel block whose pixels cover width x height; image channels of palette
// images hold `imageBits`-bit indices, every other channel 8-bit values. Rows may
// be packed or padded to four bytes: the unpacked data tells which. The stated
// unpacked length is not used: files saved by the program itself give the size of
// the layer's whole extent there, or more. Without `decode` only the description
// is read and checked.
TChannel ReadChannel(const TLayout& layout, const TBlock& block, std::int64_t width,
                     std::int64_t height, unsigned imageBits, unsigned compression, bool decode) {
    TSpan data;
    TFieldReader f(layout.FirstChunk(block, data), "channel information");
    const std::uint32_t storedSize = f.U32();
    f.Skip(4); // stated unpacked length
    TChannel channel;
    channel.BitmapType = f.U16();
    channel.ChannelType = f.U16();
    // After FirstChunk, `data` is the rest of the block, which must hold all the stored bytes.
    if (storedSize > data.size()) throw Truncated("channel");
    // Only image channels of 1- and 4-bit palette images are sub-byte; masks and the colour
    // channels of 24-bit images are always bytes.
    channel.Bits = channel.BitmapType == kImageBitmap && imageBits < 8 ? imageBits : 8;
    // Example: width 5 at 4 bits gives a packed row of (20 + 7) / 8 = 3 bytes and a padded row of
    // 4; with height 2 the channel must unpack to exactly 6 or 8 bytes.
    const std::uint64_t packedRow = (std::uint64_t(width) * channel.Bits + 7) / 8;
    const std::uint64_t paddedRow = (packedRow + 3) & ~std::uint64_t(3);
    const std::uint64_t packedSize = packedRow * height, paddedSize = paddedRow * height;
    // Done even without `decode`, so a layer's descriptions are checked against the data actually
    // present before any pixels are unpacked.
    CheckDataPresent(packedSize, storedSize, MaxExpansion(compression), "Paint Shop Pro channel");
    if (!decode) return channel;
    // The padded size is the limit because it is the larger of the two accepted sizes.
    channel.Data = Unpack(data.first(storedSize), paddedSize, compression);
    if (channel.Data.size() != packedSize && channel.Data.size() != paddedSize)
        throw EImageError("Paint Shop Pro channel of " + std::to_string(channel.Data.size()) +
                          " bytes does not fit its " + std::to_string(width) + " x " +
                          std::to_string(height) + " rectangle");
    // The unpacked length decides the row layout: 6 bytes over 2 rows gives stride 3, 8 bytes
    // gives stride 4. When the packed row is already a multiple of four both sizes agree.
    channel.Stride = channel.Data.size() / std::size_t(height);
    return channel;
}

std::vector<TColor32> ReadPalette(const TLayout& layout, const TBlock& block) {
    TSpan entries;
    TFieldReader f(layout.FirstChunk(block, entries), "palette information");
    const std::uint32_t count = f.U32();
    if (count > 256)
        throw EImageError("Paint Shop Pro palette of " + std::to_string(count) + " colours");
    // Each entry takes 4 bytes, stored blue, green, red, then a fourth byte that is not read.
    if (entries.size() < 4 * std::size_t(count)) throw Truncated("palette");
    std::vector<TColor32> palette;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries.data() + 4 * i;
        palette.push_back(Color32(e[2], e[1], e[0]));
    }
    return palette;
}

// A raster layer (or the composite image) as stored: where its pixels lie on the
// canvas and the channels that give them (their pixels only when decoded).
struct TLayer {
    TRect Saved;
    unsigned Opacity = 255;
    bool Visible = true;
    bool Renderable = true; // normal blending, raster, no active layer mask
    std::vector<TColor32> Palette;
    // Each slot keeps the last channel of its kind in the layer's sub-blocks; palette images fill
    // Index, 24-bit images Red, Green and Blue.
    std::optional<TChannel> Red, Green, Blue, Index, Transparency;

    // A transparency channel alone does not count as an image.
    bool HasImage() const { return Red || Green || Blue || Index; }
};

class TPspDecoder {
public:
    TPspDecoder(const TBytes& file, TLayout layout) : file_(file), layout_(layout) {}

    // The layers are read twice: first their descriptions, to choose between the
    // layers and the composite image, then one at a time with their pixels, so
    // that only one layer's channels are in memory beside the canvas.
    TPicture Decode() {
        // The first block must be the image attributes, because every later step depends on the
        // canvas size, depth and compression read from it.
        const std::vector<TBlock> blocks = layout_.Blocks(TSpan(file_).subspan(kFileHeaderSize));
        if (blocks.empty() || blocks.front().Id != kImageBlock)
            throw EImageError("Paint Shop Pro image attributes are missing");
        ReadImageAttributes(blocks.front());
        std::vector<TBlock> layerBlocks;
        std::optional<TBlock> compositeBank;
        for (const TBlock& block : blocks) {
            // A later colour or layer bank block replaces an earlier one; the composite bank is
            // only used in later versions.
            if (block.Id == kColorBlock) palette_ = ReadPalette(layout_, block);
            if (block.Id == kLayerBankBlock) layerBlocks = LayerBlocks(block);
            if (block.Id == kCompositeBankBlock && !layout_.Version3()) compositeBank = block;
        }
        std::vector<TLayer> layers;
        for (const TBlock& block : layerBlocks)
            layers.push_back(ReadLayer(block, false));
        // The stored composite is preferred when the layers give no image, or when some visible
        // layer blends, is not raster, or has an active mask, none of which Draw reproduces.
        const bool layersDrawable =
            std::any_of(layers.begin(), layers.end(), [](const TLayer& l) { return l.HasImage(); });
        const bool layersExact = std::all_of(layers.begin(), layers.end(), [](const TLayer& l) {
            return !l.Visible || l.Renderable;
        });
        // The canvas starts as transparent black, so areas no layer covers keep alpha 0 and make
        // the result 32-bit.
        std::vector<TColor32> canvas(std::size_t(attributes_.Width) * attributes_.Height, 0);
        if (compositeBank && (!layersDrawable || !layersExact)) {
            // When the bank holds no usable full-size composite, decoding falls back to the
            // layers, failing only if they have no image either.
            if (std::optional<TLayer> composite = ReadCompositeBank(*compositeBank)) {
                Draw(*composite, canvas);
                return ToPicture(canvas, {*composite});
            }
        }
        if (!layersDrawable) throw EImageError("Paint Shop Pro file holds no raster image");
        // Layers are drawn in file order, so later ones land on top; each is decoded again here,
        // one at a time, with its pixels.
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].Visible && layers[i].HasImage())
                Draw(ReadLayer(layerBlocks[i], true), canvas);
        return ToPicture(canvas, layers);
    }

private:
    void ReadImageAttributes(const TBlock& block) {
        TSpan rest;
        TFieldReader f(layout_.FirstChunk(block, rest), "image attributes");
        attributes_.Width = f.I32();
        attributes_.Height = f.I32();
        // The 8 + 1 skipped bytes are the resolution and its unit, so compression and depth follow
        // at fixed offsets.
        f.Skip(8 + 1); // resolution and its unit
        attributes_.Compression = f.U16();
        attributes_.BitDepth = f.U16();
        CheckAttributes(attributes_);
        // A bound on the whole canvas against the file's size, before any canvas is allocated.
        CheckDataPresent(std::uint64_t(attributes_.Width) * attributes_.Height, file_.size(),
                         MaxExpansion(attributes_.Compression), "Paint Shop Pro image");
    }

    std::vector<TBlock> LayerBlocks(const TBlock& bank) const {
        // Only version 3 gives the bank a chunk of its own.
        TSpan rest = bank.Content;
        // Version 3 banks start with a chunk of their own that is stepped over; in later versions
        // the sub-blocks follow at once.
        if (layout_.Version3()) layout_.FirstChunk(bank, rest);
        std::vector<TBlock> layers;
        for (const TBlock& block : layout_.Blocks(rest))
            if (block.Id == kLayerBlock) layers.push_back(block);
        return layers;
    }

    TLayer ReadLayer(const TBlock& block, bool decode) const {
        TSpan rest;
        TFieldReader f(layout_.FirstChunk(block, rest), "layer information");
        if (layout_.Version3()) {
            // Version 3 layers start with a fixed 256-byte name; later versions give a 16-bit name
            // length, then that many bytes.
            f.Skip(256);
        } else {
            f.Skip(f.U16());
        }
        const unsigned type = f.U8();
        TLayer layer;
        // The layer's extent on the canvas, then the part of it that carries pixels,
        // measured from the extent's top left corner.
        const TRect extent = f.Rect(), saved = f.Rect();
        // Example: an extent whose left is 10 with a saved part from 2 to 6 covers canvas columns
        // 12 to 16.
        layer.Saved = TRect{extent.Left + saved.Left, extent.Top + saved.Top,
                            extent.Left + saved.Right, extent.Top + saved.Bottom};
        layer.Opacity = f.U8();
        const unsigned blend = f.U8();
        layer.Visible = (f.U8() & 1) != 0;
        f.Skip(1 + 1 + 16 + 16 + 1); // protection, link group, mask rectangles, link
        const bool maskDisabled = f.U8() != 0;
        // Later versions: 3 vector, 4 adjustment, 5 group, 6 mask layer.
        const bool raster = layout_.Version3() || type < 3 || type > 6;
        // Later versions put the bitmap and channel counts in a second chunk; only the sub-blocks
        // after it are read.
        if (!layout_.Version3()) TLayout::NextChunk(rest); // bitmap and channel counts
        // A layer with no pixels gets no channels; it is renderable only when raster with normal
        // blending.
        if (!layer.Saved.Width() || !layer.Saved.Height()) {
            layer.Renderable = raster && blend == 0;
            return layer;
        }
        // Channels of non-raster layers are read without decoding, so their descriptions are still
        // checked.
        const bool userMask = ReadContent(rest, layer, attributes_.BitDepth,
                                          attributes_.Compression, decode && raster, false);
        // Clearing the image slots makes HasImage false, so such layers are never drawn and never
        // count as drawable.
        if (!raster) layer.Red = layer.Green = layer.Blue = layer.Index = std::nullopt;
        // Blend mode 0 is the only one Draw reproduces; a user mask is acceptable only when it is
        // disabled.
        layer.Renderable = raster && blend == 0 && (!userMask || maskDisabled);
        return layer;
    }

    // The palette and channel sub-blocks of a layer or composite image; true when
    // a layer mask channel is among them. Composite images mark their channels
    // with bitmap types of their own.
    bool ReadContent(TSpan subBlocks, TLayer& layer, unsigned bits, unsigned compression,
                     bool decode, bool composite = false) const {
        // Negative sizes are rejected before any row size is worked out from them.
        if (layer.Saved.Width() < 0 || layer.Saved.Height() < 0)
            throw EImageError("Paint Shop Pro layer rectangle is inverted");
        CheckImageSize(layer.Saved.Width(), layer.Saved.Height());
        bool userMask = false;
        for (const TBlock& block : layout_.Blocks(subBlocks)) {
            if (block.Id == kColorBlock) layer.Palette = ReadPalette(layout_, block);
            if (block.Id != kChannelBlock) continue;
            TChannel channel = ReadChannel(layout_, block, layer.Saved.Width(),
                                           layer.Saved.Height(), bits, compression, decode);
            const unsigned image = composite ? kCompositeBitmap : kImageBitmap;
            const unsigned transparency = composite ? kCompositeTransparency : kTransparencyMask;
            std::optional<TChannel>* slot = nullptr;
            if (channel.BitmapType == kUserMask) userMask = true;
            if (channel.BitmapType == transparency) slot = &layer.Transparency;
            if (channel.BitmapType == image) {
                slot = channel.ChannelType == kRed     ? &layer.Red
                       : channel.ChannelType == kGreen ? &layer.Green
                       : channel.ChannelType == kBlue  ? &layer.Blue
                                                       : &layer.Index;
            }
            // A later channel of the same kind replaces an earlier one; channels with no slot,
            // such as user masks, are checked and dropped.
            if (slot) *slot = std::move(channel);
        }
        const bool colour = layer.Red && layer.Green && layer.Blue;
        // A layer without image channels passes; otherwise 24-bit needs all three colour channels
        // and lower depths need the index channel.
        if (layer.HasImage() && (bits == 24 ? !colour : !layer.Index))
            throw EImageError("Paint Shop Pro layer lacks channels of its " + std::to_string(bits) +
                              "-bit image");
        return userMask;
    }

    // The full-size composite image of the composite image bank, if there is one.
    // The bank lists the attributes of all its images first, then the images in
    // the same order (JPEG ones in blocks of their own).
    std::optional<TLayer> ReadCompositeBank(const TBlock& bank) const {
        TSpan rest;
        layout_.FirstChunk(bank, rest);
        std::vector<std::optional<TImageAttributes>> attributes;
        std::size_t images = 0;
        for (const TBlock& block : layout_.Blocks(rest)) {
            if (block.Id == kCompositeAttributesBlock) attributes.push_back(ReadComposite(block));
            // JPEG composites take a place in the image order without being decoded, keeping the
            // attributes list and the images aligned.
            if (block.Id == kJpegCompositeBlock) ++images;
            if (block.Id != kCompositeImageBlock) continue;
            const std::size_t index = images++;
            // Images whose attributes were dropped, as thumbnails or of another size, are skipped,
            // so the first full-size image with channels wins.
            if (index >= attributes.size() || !attributes[index]) continue;
            CheckAttributes(*attributes[index]);
            TSpan content;
            layout_.FirstChunk(block, content); // bitmap and channel counts
            TLayer layer;
            // The composite covers the whole canvas from its top left corner.
            layer.Saved = TRect{0, 0, attributes_.Width, attributes_.Height};
            // Each composite uses its own depth and compression, which may differ from the main
            // image's.
            ReadContent(content, layer, attributes[index]->BitDepth, attributes[index]->Compression,
                        true, true);
            if (layer.HasImage()) return layer;
        }
        return std::nullopt;
    }

    // A composite image's attributes when it is the full-size composite.
    std::optional<TImageAttributes> ReadComposite(const TBlock& block) const {
        TSpan unused;
        TFieldReader f(layout_.FirstChunk(block, unused), "composite attributes");
        TImageAttributes a;
        a.Width = f.I32();
        a.Height = f.I32();
        // Here the depth comes before the compression, the reverse of the order in the main image
        // attributes.
        a.BitDepth = f.U16();
        a.Compression = f.U16();
        f.Skip(2 + 4); // plane count, colour count
        const bool thumbnail = f.U16() != 0;
        if (thumbnail || a.Width != attributes_.Width || a.Height != attributes_.Height)
            return std::nullopt;
        return a;
    }

    std::vector<TColor32> PaletteOf(const TLayer& layer, unsigned bits) const {
        // The layer's palette comes first, then the file's; with neither, an even grey ramp is
        // used, for example 0 and 255 for 1 bit or 0, 17, ..., 255 for 4 bits.
        if (!layer.Palette.empty()) return layer.Palette;
        if (!palette_.empty()) return palette_;
        std::vector<TColor32> grey;
        const unsigned levels = 1u << std::min(bits, 8u);
        for (unsigned i = 0; i < levels; ++i) {
            const unsigned v = i * 255 / (levels - 1);
            grey.push_back(Color32(v, v, v));
        }
        return grey;
    }

    TColor32 ColourAt(const TLayer& layer, const std::vector<TColor32>& palette, std::int64_t x,
                      std::int64_t y) const {
        if (layer.Index) {
            const unsigned i = layer.Index->At(x, y);
            // An index past the palette's end gives opaque black, and palette colours are always
            // made opaque.
            return i < palette.size() ? palette[i] | 0xFF000000u : 0xFF000000u;
        }
        return Color32(layer.Red->At(x, y), layer.Green->At(x, y), layer.Blue->At(x, y));
    }

    // Draws a layer over the canvas ("over" with straight alpha).
    void Draw(const TLayer& layer, std::vector<TColor32>& canvas) const {
        const int width = attributes_.Width, height = attributes_.Height;
        const std::vector<TColor32> palette =
            layer.Index ? PaletteOf(layer, layer.Index->Bits) : std::vector<TColor32>{};
        const TRect& r = layer.Saved;
        // The loops clip the layer's rectangle to the canvas, so parts of a layer lying off the
        // canvas are never read.
        for (std::int64_t y = std::max<std::int64_t>(r.Top, 0);
             y < std::min<std::int64_t>(r.Bottom, height); ++y) {
            for (std::int64_t x = std::max<std::int64_t>(r.Left, 0);
                 x < std::min<std::int64_t>(r.Right, width); ++x) {
                const std::int64_t lx = x - r.Left, ly = y - r.Top;
                // The pixel's alpha is mask times layer opacity scaled back to 0..255 with
                // rounding: mask 255 and opacity 128 give (32640 + 127) / 255 = 128.
                const unsigned mask = layer.Transparency ? layer.Transparency->At(lx, ly) : 255;
                TColor32& out = canvas[std::size_t(y) * width + std::size_t(x)];
                out =
                    Over(ColourAt(layer, palette, lx, ly), (mask * layer.Opacity + 127) / 255, out);
            }
        }
    }

    // Straight-alpha "over". Example: alpha 128 over an opaque pixel gives rest = 255 * 127 =
    // 32385 and total = 65025, so the result alpha is 255 and each colour mixes with weights 32640
    // and 32385; over a transparent pixel rest is 0 and the source colour is kept with its own
    // alpha.
    static TColor32 Over(TColor32 source, unsigned alpha, TColor32 below) {
        if (alpha == 255) return source | 0xFF000000u;
        if (alpha == 0) return below;
        const unsigned rest = AlphaOf(below) * (255 - alpha);
        const unsigned total = alpha * 255 + rest; // alpha scaled by 255
        auto mix = [&](unsigned s, unsigned b) {
            return (s * alpha * 255 + b * rest + total / 2) / total;
        };
        return Color32(mix(RedOf(source), RedOf(below)), mix(GreenOf(source), GreenOf(below)),
                       mix(BlueOf(source), BlueOf(below)), (total + 127) / 255);
    }

    TPicture ToPicture(const std::vector<TColor32>& canvas,
                       const std::vector<TLayer>& layers) const {
        // Any pixel with partial or zero alpha forces a 32-bit picture.
        const bool opaque =
            std::all_of(canvas.begin(), canvas.end(), [](TColor32 c) { return AlphaOf(c) == 255; });
        TPicture picture;
        // Only opaque palette images can keep their depth; when that fails ToPicture resizes the
        // picture to 24-bit.
        if (opaque && attributes_.BitDepth <= 8 && ToPalettePicture(canvas, layers, picture))
            return picture;
        picture.SetSize(opaque ? TPixelFormat::Bit24 : TPixelFormat::Bit32, attributes_.Width,
                        attributes_.Height);
        const int bytes = opaque ? 3 : 4;
        for (int y = 0; y < attributes_.Height; ++y) {
            std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < attributes_.Width; ++x, row += bytes) {
                const TColor32 c = canvas[std::size_t(y) * attributes_.Width + x];
                row[0] = std::uint8_t(BlueOf(c));
                row[1] = std::uint8_t(GreenOf(c));
                row[2] = std::uint8_t(RedOf(c));
                if (!opaque) row[3] = std::uint8_t(AlphaOf(c));
            }
        }
        return picture;
    }

    // Palette images keep their depth when every pixel is a colour of the palette.
    bool ToPalettePicture(const std::vector<TColor32>& canvas, const std::vector<TLayer>& layers,
                          TPicture& picture) const {
        // The palette comes from the first visible indexed layer, which in the composite case is
        // the composite itself.
        const auto drawn = std::find_if(layers.begin(), layers.end(),
                                        [](const TLayer& l) { return l.Visible && l.Index; });
        if (drawn == layers.end()) return false;
        const unsigned bits = attributes_.BitDepth;
        std::vector<TColor32> palette = PaletteOf(*drawn, bits);
        // A palette with more entries than the depth can address cannot keep the depth.
        if (palette.size() > (1u << bits)) return false;
        std::map<TColor32, unsigned> indexOf;
        // Walking down from the last index means a colour listed twice maps to its lowest index;
        // the copy's entries are made opaque to match canvas colours.
        for (std::size_t i = palette.size(); i-- > 0;)
            indexOf[palette[i] |= 0xFF000000u] = unsigned(i);
        picture.SetSize(bits == 1   ? TPixelFormat::Bit1
                        : bits == 4 ? TPixelFormat::Bit4
                                    : TPixelFormat::Bit8,
                        attributes_.Width, attributes_.Height);
        picture.Palette = palette;
        for (int y = 0; y < attributes_.Height; ++y) {
            std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < attributes_.Width; ++x) {
                const auto it = indexOf.find(canvas[std::size_t(y) * attributes_.Width + x]);
                // A pixel outside the palette, such as a blended edge, abandons the palette
                // output.
                if (it == indexOf.end()) return false;
                const std::size_t bit = std::size_t(x) * bits;
                // Indices are packed most significant bits first, the same layout TChannel::At
                // reads.
                row[bit / 8] |= std::uint8_t(it->second << (8 - bits - bit % 8));
            }
        }
        return true;
    }

    // Block spans point into this file, so it must outlive the decoder.
    const TBytes& file_;
    TLayout layout_;
    TImageAttributes attributes_;
    std::vector<TColor32> palette_;
};

} // namespace

TPicture DecodePsp(const TBytes& file) {
    if (file.size() < kFileHeaderSize ||
        std::memcmp(file.data(), kSignature, sizeof kSignature - 1) != 0)
        throw EImageError("Not a Paint Shop Pro image");
    // The major version is read from offset 32 of the header.
    const unsigned major = GetLE16(file.data() + 32);
    if (major < kOldestMajor || major > kNewestMajor)
        throw EImageError("Unsupported Paint Shop Pro file version " + std::to_string(major));
    return TPspDecoder(file, TLayout(major == kOldestMajor)).Decode();
}

void ReadPsp(const std::string& fileName, TPicture& picture) {
    // The whole file is read into memory, since every block span refers to it.
    picture = DecodePsp(ReadFileBytes(fileName));
}

} // namespace vz
