/*
 * Scans a JPEG's marker segments from the start-of-image marker up to the scan or end marker
 * without decoding anything. The first EXIF APP1 segment that yields a thumbnail is parsed by
 * ThumbnailOf through TTiff, whose every read is range-checked. APP2 ICC segments are gathered by
 * TIccParts. The first frame header supplies the picture size. The returned thumbnail span points
 * into the caller's bytes and lives only as long as they do.
 */
#include "imaging/files/ExifThumbnail.h"

#include "imaging/files/ByteOrder.h"
#include "imaging/files/IccProfile.h"

#include <cstring>
#include <optional>

namespace vz {

namespace {

constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint8_t kIccSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr std::uint16_t kTagThumbnailOffset = 0x0201; // JPEGInterchangeFormat
constexpr std::uint16_t kTagThumbnailLength = 0x0202; // JPEGInterchangeFormatLength
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kIfdEntryBytes = 12;

bool StartsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
    return data.size() >= prefix.size() &&
           std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

// The TIFF structure inside the EXIF segment, every read checked against its end.
class TTiff {
public:
    explicit TTiff(std::span<const std::uint8_t> data) : data_(data) {}

    // Must run before any value is read, since U16 and U32 take the byte order from little_; the 8
    // bytes hold the order mark, the number 42 and the first directory offset.
    bool ReadByteOrder() {
        if (data_.size() < 8) return false;
        if (data_[0] == 'I' && data_[1] == 'I')
            little_ = true;
        else if (data_[0] == 'M' && data_[1] == 'M')
            little_ = false;
        else
            return false;
        return U16(2) == 42;
    }

    std::optional<std::uint32_t> U16At(std::size_t at) const {
        // Testing at > size first keeps size - at from wrapping.
        if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
        return U16(at);
    }
    std::optional<std::uint32_t> U32At(std::size_t at) const {
        if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
        return U32(at);
    }

    // The offset of the directory after the one at `ifd`; nullopt when the
    // directory does not fit, 0 when it is the last.
    std::optional<std::uint32_t> NextIfd(std::size_t ifd) const {
        const auto count = U16At(ifd);
        if (!count) return std::nullopt;
        // The next offset follows the entries: a directory at 8 with 3 entries has it at 8 + 2 +
        // 36 = 46.
        return U32At(ifd + 2 + *count * kIfdEntryBytes);
    }

    // The value of a SHORT or LONG entry with one value in the directory at `ifd`.
    std::optional<std::uint32_t> Value(std::size_t ifd, std::uint16_t tag) const {
        const auto count = U16At(ifd);
        if (!count) return std::nullopt;
        for (std::size_t i = 0; i < *count; ++i) {
            const std::size_t entry = ifd + 2 + i * kIfdEntryBytes;
            const auto entryTag = U16At(entry);
            // Checking bytes 8..11 proves the whole 12-byte entry fits, so the unchecked reads
            // below stay inside; only the first entry with the tag counts.
            if (!entryTag || !U32At(entry + 8)) return std::nullopt;
            if (*entryTag != tag) continue;
            const std::uint32_t type = U16(entry + 2), values = U32(entry + 4);
            if (values != 1) return std::nullopt;
            if (type == kTypeShort) return U16(entry + 8);
            if (type == kTypeLong) return U32(entry + 8);
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::span<const std::uint8_t> Bytes() const { return data_; }

private:
    // Unchecked: callers must have tested the range first.
    std::uint32_t U16(std::size_t at) const {
        const std::uint8_t* p = data_.data() + at;
        return little_ ? GetLE16(p) : GetBE16(p);
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint8_t* p = data_.data() + at;
        return little_ ? GetLE32(p) : GetBE32(p);
    }

    std::span<const std::uint8_t> data_;
    bool little_ = true;
};

// The thumbnail named by the second image directory of an EXIF segment's TIFF data.
std::span<const std::uint8_t> ThumbnailOf(std::span<const std::uint8_t> tiffBytes) {
    TTiff tiff(tiffBytes);
    if (!tiff.ReadByteOrder()) return {};
    // Offsets inside the TIFF data count from its first byte, just past the EXIF signature.
    const auto ifd0 = tiff.U32At(4);
    if (!ifd0) return {};
    const auto ifd1 = tiff.NextIfd(*ifd0);
    // Zero means there is no second directory; an offset equal to the first would read the same
    // directory again.
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0) return {};
    const auto offset = tiff.Value(*ifd1, kTagThumbnailOffset);
    const auto length = tiff.Value(*ifd1, kTagThumbnailLength);
    // A length of at least 4 keeps the two-byte start check below inside the span.
    if (!offset || !length || *length < 4 || *offset > tiffBytes.size() ||
        tiffBytes.size() - *offset < *length)
        return {};
    const std::span<const std::uint8_t> jpeg = tiffBytes.subspan(*offset, *length);
    if (jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    return jpeg;
}

bool IsFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The profile's parts ("ICC_PROFILE", sequence number from 1, count, bytes) put
// together; empty unless every part is there exactly once.
class TIccParts {
public:
    void Add(std::span<const std::uint8_t> segment) {
        if (segment.size() < sizeof kIccSignature + 2) return;
        const int sequence = segment[sizeof kIccSignature];
        const int count = segment[sizeof kIccSignature + 1];
        // A count that differs from an earlier part's, or a sequence outside 1..count, marks the
        // whole profile broken.
        if (count == 0 || sequence == 0 || sequence > count || (count_ && count != count_)) {
            broken_ = true;
            return;
        }
        count_ = count;
        parts_.resize(std::size_t(count));
        // A second part with the same sequence number marks it broken too.
        if (!parts_[std::size_t(sequence - 1)].empty()) broken_ = true;
        parts_[std::size_t(sequence - 1)] = segment.subspan(sizeof kIccSignature + 2);
    }
    std::vector<std::uint8_t> Profile() const {
        if (broken_ || count_ == 0) return {};
        std::vector<std::uint8_t> profile;
        for (const auto& part : parts_) {
            if (part.empty()) return {};
            profile.insert(profile.end(), part.begin(), part.end());
            // A profile growing past kMaxIccProfileBytes is dropped rather than assembled further.
            if (profile.size() > kMaxIccProfileBytes) return {};
        }
        return CheckedIccProfile(profile);
    }

private:
    int count_ = 0;
    bool broken_ = false;
    std::vector<std::span<const std::uint8_t>> parts_;
};

} // namespace

TExifThumbnail FindExifThumbnail(std::span<const std::uint8_t> file) {
    TExifThumbnail result;
    // Without the start-of-image marker the result stays empty.
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return result;
    TIccParts icc;
    std::size_t at = 2;
    for (;;) {
        const std::size_t start = at;
        while (at < file.size() && file[at] == 0xFF) // a marker, after any fill bytes
            ++at;
        // A missing 0xFF where a marker must start, or the end of the file, stops the walk.
        if (at == start || at >= file.size()) break;
        const std::uint8_t marker = file[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD9 || marker == 0xDA || file.size() - at < 2) break;
        const std::size_t length = GetBE16(&file[at]);
        // The length counts its own two bytes, so a length of 16 leaves 14 bytes of data.
        if (length < 2 || file.size() - at < length) break;
        const std::span<const std::uint8_t> data = file.subspan(at + 2, length - 2);
        at += length;
        // Later EXIF segments are still tried while no thumbnail has been found.
        if (marker == 0xE1 && result.Jpeg.empty() && StartsWith(data, kExifSignature))
            result.Jpeg = ThumbnailOf(data.subspan(sizeof kExifSignature));
        else if (marker == 0xE2 && StartsWith(data, kIccSignature))
            icc.Add(data);
        else if (IsFrameHeader(marker) && result.PictureWidth == 0 && data.size() >= 5) {
            // Frame header layout: a precision byte, then big-endian height at 1 and width at 3.
            result.PictureHeight = GetBE16(&data[1]);
            result.PictureWidth = GetBE16(&data[3]);
        }
    }
    // The profile is assembled only when there is a thumbnail to go with it.
    if (!result.Jpeg.empty()) result.IccProfile = icc.Profile();
    return result;
}

} // namespace vz
