/*
 * Writes and reads ADA image files. Writing appends each entry to the root chunk as entry ID,
 * name, 66-byte header, 8-byte size and data. Reading checks the root ID and the version record;
 * Find then walks the entries by ID and name, and DecodeEntry turns the found entry into a 24-bit
 * picture. Header is shared state: EntryHeaderFor derives each written header from it, AddImage
 * stores the written header back, and SkipEntry and DecodeEntry overwrite it with the headers they
 * read. rewindNeeded_ makes every search after the first begin again at the first entry. The
 * PrepareFind and ToNextEntry hooks let a subclass keep records between entries.
 */
#include "imaging/files/AdaImage.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/AdaDeltaCodec.h"
#include "imaging/files/AdaPixelStream.h"
#include "imaging/files/ByteStream.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/ZlibStream.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>

namespace vz {

namespace {

constexpr const char* kRootID = "ION*";
// Only the first four bytes of this record, read little-endian, are checked, and they must equal
// 1. The remaining bytes are written as zeros.
constexpr int kVersionRecordSize = 17;
constexpr int kHuffmanLevel = 9;

// Only RGB and CMY entries may carry 16- or 32-bit channels. The writer drops other models to 8
// bits, and the reader rejects them.
bool HasWideChannels(std::uint32_t model) {
    return model == kAdaRGB || model == kAdaCMY;
}

// Low byte first; a size of 300 is written as 2C 01 00 00 00 00 00 00.
void WriteDataSize(TIffChunk& chunk, std::int64_t size) {
    std::array<std::uint8_t, 8> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[i] = std::uint8_t(std::uint64_t(size) >> (8 * i));
    chunk.WriteBytes(bytes.data(), bytes.size());
}

// The 8-byte little-endian size before entry data; `strict` refuses a short read.
std::int64_t ReadDataSize(TIffChunk& chunk, bool strict) {
    std::array<std::uint8_t, 8> bytes{};
    // When not strict, a short read keeps the zeros for the bytes that were not read, and the
    // value is built from whatever did arrive.
    if (chunk.ReadBytes(bytes.data(), bytes.size()) < 8 && strict)
        throw EImageError("Corrupt ADA image: entry is truncated");
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return static_cast<std::int64_t>(v);
}

// A non-strict short read returns false and leaves `header` as it was.
bool ReadHeaderBytes(TIffChunk& chunk, TAdaHeader& header, bool strict) {
    TAdaHeader::Bytes bytes{};
    if (chunk.ReadBytes(bytes.data(), bytes.size()) < TAdaHeader::kSize) {
        if (strict) throw EImageError("Corrupt ADA image: entry is truncated");
        return false;
    }
    header = TAdaHeader::FromBytes(bytes);
    return true;
}

TPicture DecodeJpegEntry(std::span<const std::uint8_t> data) {
    TPicture picture = DecodeJpeg(data);
    NormalizeTo24Or32(picture);
    if (picture.PixelFormat == TPixelFormat::Bit32) { // drop a fourth byte, entries are 24-bit
        TPicture rgb;
        rgb.SetSize(TPixelFormat::Bit24, picture.Width, picture.Height);
        // Keeps the first three bytes of every four; pixel 2 copies source bytes 8 to 10 into
        // bytes 6 to 8.
        for (std::size_t i = 0, n = std::size_t(picture.Width) * picture.Height; i < n; ++i)
            std::copy_n(picture.Data.data() + 4 * i, 3, rgb.Data.data() + 3 * i);
        picture = std::move(rgb);
    }
    return picture;
}

// The pixel stream of a codec 2/3/4 entry, checked against what the header promises.
TPicture DecodeStreamEntry(const TAdaHeader& h, std::span<const std::uint8_t> data) {
    // The header is validated before any data is inflated, so a bad model or channel size fails
    // before allocation.
    const std::uint32_t model = h.ColorModel;
    const std::uint32_t channel = h.ChannelSize;
    if (!IsAdaModel(model))
        throw EImageError("Corrupt ADA image: unknown color model " + std::to_string(model));
    if (channel != 8 && channel != 16 && channel != 32)
        throw EImageError("Corrupt ADA image: unsupported channel size " + std::to_string(channel));
    if (channel != 8 && !HasWideChannels(model))
        throw EImageError("Corrupt ADA image: " + std::to_string(channel) +
                          "-bit channels are only allowed with the RGB and CMY models");
    CheckImageSize(h.Width, h.Height);
    // `needed` counts 8-bit stream bytes; a 10×2 CMYK entry needs 80, and a paletted entry adds
    // its 768-byte palette. `coded` scales this by bytes per channel, so a 10×2 RGB entry at 16
    // bits has 60 × 2 = 120 coded bytes.
    const std::size_t needed =
        std::size_t(h.Width) * std::size_t(h.Height) * std::size_t(AdaBytesPerPixel(model)) +
        (model == kAdaPaletted ? 768 : 0);
    const std::size_t coded = needed * (channel / 8);

    std::vector<std::uint8_t> inflated;
    std::span<const std::uint8_t> stream = data;
    // Standard, and any unknown codec code, uses the data as it stands. Huffman and Delta data are
    // first unpacked to the coded size.
    if (h.Codec == kAdaHuffman) {
        inflated = ZlibInflate(data, coded);
        stream = inflated;
    } else if (h.Codec == kAdaDelta) {
        inflated = DecodeDeltaCodec(data, h.RowLength, coded);
        stream = inflated;
    }
    if (channel == 8) return DecodePixelStream(stream, model, h.Width, h.Height);
    // Wide channels are reduced to one byte per value before the pixels are decoded;
    // DecodePixelStream only reads 8-bit streams.
    const std::vector<std::uint8_t> narrow = NarrowChannels(stream, int(channel), needed);
    return DecodePixelStream(narrow, model, h.Width, h.Height);
}

} // namespace

// The chunk opens with a version record whose first byte is 1, so entries added later follow it
// and a saved file passes the version check in LoadFromStream.
TAdaImage::TAdaImage() : chunk_(kRootID) {
    std::array<std::uint8_t, kVersionRecordSize> version{};
    version[0] = 1;
    chunk_.WriteBytes(version.data(), version.size());
}

bool TAdaImage::LoadFromFile(const std::string& fileName) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    TByteStream stream(bytes);
    return LoadFromStream(stream);
}

// The search state is reset first, so a failed load leaves loaded_ false and LoadEntry then
// refuses the object. peek detects an empty stream without consuming anything.
bool TAdaImage::LoadFromStream(std::istream& stream) {
    loaded_ = false;
    rewindNeeded_ = false;
    usePending_ = false;
    if (stream.peek() == std::istream::traits_type::eof()) return false;
    stream.clear();
    chunk_.LoadFromStream(stream);
    if (chunk_.ID() != kRootID) return false;
    std::array<std::uint8_t, kVersionRecordSize> version{};
    chunk_.ReadBytes(version.data(), version.size());
    // The top byte is cast to uint32 before it is shifted by 24. Bytes 01 00 00 00 give 1.
    const std::uint32_t v =
        version[0] | (version[1] << 8) | (version[2] << 16) | (std::uint32_t(version[3]) << 24);
    if (v != 1) return false;
    loaded_ = true;
    return true;
}

void TAdaImage::SaveToStream(std::ostream& stream) {
    chunk_.SaveToStream(stream);
}

// Everything except the size and row length comes from Header. Alpha mode forces grey. Delta needs
// YCbCr or YUV, otherwise it switches to YUV at 8 bits; JPEG keeps YCbCr or grey at 8 bits. For
// example, RGB at 16 bits with Delta becomes YUV at 8 bits, while CMY at 32 bits with Standard is
// kept.
TAdaHeader TAdaImage::EntryHeaderFor(const TPicture& bitmap) const {
    TAdaHeader h = Header;
    h.Width = bitmap.Width;
    h.Height = bitmap.Height;
    h.RowLength = 0;
    if (alphaMode_) h.ColorModel = kAdaGrayScale;
    if (h.Codec == kAdaDelta && h.ColorModel != kAdaYCbCr && h.ColorModel != kAdaYUV) {
        h.ColorModel = kAdaYUV;
        h.ChannelSize = 8;
    }
    if (h.Codec == kAdaJpeg) {
        if (h.ColorModel != kAdaYCbCr && h.ColorModel != kAdaGrayScale) h.ColorModel = kAdaYCbCr;
        h.ChannelSize = 8;
    }
    if (!IsAdaModel(h.ColorModel))
        throw EImageError("Unsupported ADA color model " + std::to_string(h.ColorModel));
    // Wide channels exist only for RGB and CMY; other models go back to 8 bits, as the
    // save options dialog does.
    if (!HasWideChannels(h.ColorModel)) h.ChannelSize = 8;
    if (h.ChannelSize != 8 && h.ChannelSize != 16 && h.ChannelSize != 32)
        throw EImageError("Unsupported ADA channel size " + std::to_string(h.ChannelSize));
    return h;
}

// The order is header, 8-byte size, then data. RowLength must be set before the header is
// serialised because the Delta codec uses it as its row stride; width 640 in YUV gives 1920.
// Channels are widened before compression, so the stored data matches the coded size
// DecodeStreamEntry expects.
void TAdaImage::WriteEncodedEntry(TAdaHeader& header) {
    if (header.Codec == kAdaJpeg) {
        const std::vector<std::uint8_t> jpeg =
            EncodeJpeg(bitmap_, std::min<int>(JpegQuality, 100), JpegProgressive);
        const TAdaHeader::Bytes bytes = header.ToBytes();
        chunk_.WriteBytes(bytes.data(), bytes.size());
        WriteDataSize(chunk_, std::int64_t(jpeg.size()));
        chunk_.WriteBytes(jpeg.data(), std::int64_t(jpeg.size()));
        return;
    }
    std::vector<std::uint8_t> stream = EncodePixelStream(bitmap_, header.ColorModel);
    if (header.ColorModel == kAdaYCbCr || header.ColorModel == kAdaYUV)
        header.RowLength = std::uint32_t(3 * header.Width);
    if (header.ColorModel != kAdaPaletted)
        stream = WidenChannels(std::move(stream), int(header.ChannelSize));
    const TAdaHeader::Bytes bytes = header.ToBytes();
    chunk_.WriteBytes(bytes.data(), bytes.size());
    if (header.Codec == kAdaHuffman)
        stream = ZlibCompress(stream, kHuffmanLevel);
    else if (header.Codec == kAdaDelta)
        stream = EncodeDeltaCodec(stream, header.RowLength);
    WriteDataSize(chunk_, std::int64_t(stream.size()));
    chunk_.WriteBytes(stream.data(), std::int64_t(stream.size()));
}

// The model is set aside because alpha mode made EntryHeaderFor write a grey entry. After the
// written header is stored back, the model is restored so the next main entry keeps its own model,
// while the dimensions, channel size and row length stay changed. An empty bitmap leaves Header
// untouched.
void TAdaImage::AddImage(const std::string& name, const std::string& entryID) {
    if (bitmap_.Empty()) return;
    const std::uint32_t setAsideModel = Header.ColorModel;
    TAdaHeader header = EntryHeaderFor(bitmap_);
    chunk_.WriteID(entryID);
    chunk_.WriteString(name);
    WriteEncodedEntry(header);
    Header = header;
    if (alphaMode_) Header.ColorModel = setAsideModel;
}

// The 8-bit channel size stays in Header afterwards. alphaMode_ is cleared on both the normal and
// the throwing path, so a failed alpha write cannot turn later entries grey.
void TAdaImage::AddAlphaImage(const std::string& name) {
    alphaMode_ = true;
    Header.ChannelSize = 8;
    try {
        AddImage(name, kAlphaID);
    } catch (...) {
        alphaMode_ = false;
        throw;
    }
    alphaMode_ = false;
}

// "INFO" and "ITAC" entries have no 66-byte header, only the size and the data.
bool TAdaImage::HasHeader(const std::string& entryID) {
    return entryID != "INFO" && entryID != "ITAC";
}

void TAdaImage::RewindIfNeeded() {
    if (!rewindNeeded_) return;
    chunk_.Rewind();
    chunk_.Skip(kVersionRecordSize);
    rewindNeeded_ = false;
}

// On success the chunk stands just after the name, at the header that DecodeEntry reads next. An
// ID and name already read by NextImage are used once, before anything further is read from the
// chunk. Both outcomes set rewindNeeded_, so the next search starts from the first entry.
bool TAdaImage::Find(const std::string& name, const std::string& entryID) {
    RewindIfNeeded();
    bool more = PrepareFind();
    while (more) {
        std::string id, entryName;
        if (usePending_) {
            id = pendingID_;
            entryName = pendingName_;
            usePending_ = false;
        } else {
            if (chunk_.AtEnd()) break;
            id = chunk_.ReadID();
            entryName = chunk_.ReadString();
        }
        if (id == entryID && entryName == name) {
            rewindNeeded_ = true;
            return true;
        }
        SkipEntry(id);
        // Checking for the end before ToNextEntry stops the loop after the last entry has been
        // skipped.
        more = !chunk_.AtEnd() && ToNextEntry();
    }
    rewindNeeded_ = true;
    return false;
}

// Both reads are non-strict, so a truncated last entry is skipped as far as its bytes allow. A
// header that was read in full replaces Header.
void TAdaImage::SkipEntry(const std::string& entryID) {
    if (HasHeader(entryID)) ReadHeaderBytes(chunk_, Header, false);
    chunk_.Skip(ReadDataSize(chunk_, false));
}

bool TAdaImage::LoadEntry(const std::string& name, const std::string& entryID) {
    if (!loaded_ || name.empty()) {
        bitmap_ = TPicture{};
        return false;
    }
    if (!Find(name, entryID)) return false;
    DecodeEntry(entryID);
    return true;
}

// The reads are strict, so truncation raises EImageError. flagByte_ changes only once the entry
// has decoded.
void TAdaImage::DecodeEntry(const std::string& entryID) {
    if (!HasHeader(entryID)) { // notes, not a picture: passed over, the bitmap is kept
        SkipEntry(entryID);
        return;
    }
    ReadHeaderBytes(chunk_, Header, true);
    const std::int64_t size = ReadDataSize(chunk_, true);
    const std::span<const std::uint8_t> data = chunk_.ReadView(size);
    bitmap_ = Header.Codec == kAdaJpeg ? DecodeJpegEntry(data) : DecodeStreamEntry(Header, data);
    flagByte_ = Header.FlagByte;
}

} // namespace vz
