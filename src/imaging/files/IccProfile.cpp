/*
 * Extracts embedded ICC colour profiles and keeps only those whose header is plausible. Profiles
 * come from libjpeg's APP2 segments or from a WebP RIFF ICCP chunk. Both pass through the same
 * check, and any failure gives an empty vector instead of an error.
 */
#include "imaging/files/IccProfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace vz {

namespace {

constexpr std::size_t kIccHeaderBytes = 128;

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace

std::vector<std::uint8_t> CheckedIccProfile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kIccHeaderBytes || bytes.size() > kMaxIccProfileBytes) return {};
    // The header's first field, a big-endian length, must match the whole profile.
    if (BigEndian32(bytes.data()) != bytes.size()) return {};
    if (std::memcmp(bytes.data() + 36, "acsp", 4) != 0) return {};
    return {bytes.begin(), bytes.end()};
}

void KeepJpegIccSegments(jpeg_decompress_struct& info) {
    // 0xFFFF keeps each APP2 segment whole.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
}

std::vector<std::uint8_t> JpegIccProfile(jpeg_decompress_struct& info) {
    JOCTET* profile = nullptr;
    unsigned length = 0;
    // libjpeg joins the segments into one malloc'd buffer, which is freed once its contents have
    // been copied.
    if (!jpeg_read_icc_profile(&info, &profile, &length)) return {};
    std::vector<std::uint8_t> checked = CheckedIccProfile({profile, length});
    std::free(profile);
    return checked;
}

std::vector<std::uint8_t> IccProfileOfWebp(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WEBP", 4) != 0)
        return {};
    // Chunks: a four-letter name, a little-endian size, the data padded to even length.
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = LittleEndian32(chunk + 4);
        const std::size_t left = bytes.size() - at - 8;
        // A chunk claiming more than remains ends the search with no profile.
        if (size > left) return {};
        if (std::memcmp(chunk, "ICCP", 4) == 0)
            return CheckedIccProfile(bytes.subspan(at + 8, size));
        // Odd sizes are padded by one byte: a 5-byte chunk moves the walk on by 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace vz
