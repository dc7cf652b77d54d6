/*
 * Moves the blue, green and red bytes of 32-bit pixels into a packed 3-byte buffer and back,
 * taking alpha from a separate source on the way back. On x86-64 GCC-style builds each public
 * function first runs an SSSE3 loop over whole groups when the processor has it, then hands the
 * index it reached to the scalar loop, which finishes the tail; otherwise the scalar loop does
 * all.
 */
#include "imaging/effects/ColourBytes.h"

#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define VZ_HAS_SSSE3_BYTES 1
#include <immintrin.h>
// Only the functions marked with this are compiled for SSSE3, so the rest of the file runs on any
// x86-64 processor.
#define VZ_SSSE3 __attribute__((target("ssse3")))
#endif

namespace vz {

namespace {

// Four pixels at a time as three little-endian words of colours.
void PackScalar(const TColor32* pixels, int first, int count, std::uint8_t* colours) {
    int x = first;
    for (; x + 4 <= count; x += 4) {
        const TColor32 a = pixels[x], b = pixels[x + 1], c = pixels[x + 2], d = pixels[x + 3];
        // The words hold, low byte to high: a's blue, green, red and b's blue; b's green, red and
        // c's blue, green; c's red and d's three colours, 12 bytes for four pixels.
        const std::uint32_t words[3] = {(a & 0xFFFFFFu) | (b << 24),
                                        ((b >> 8) & 0xFFFFu) | (c << 16),
                                        ((c >> 16) & 0xFFu) | (d << 8)};
        std::memcpy(colours + std::size_t(x) * 3, words, sizeof words);
    }
    for (; x < count; ++x) {
        const TColor32 c = pixels[x];
        std::uint8_t* d = colours + std::size_t(x) * 3;
        d[0] = static_cast<std::uint8_t>(c);
        d[1] = static_cast<std::uint8_t>(c >> 8);
        d[2] = static_cast<std::uint8_t>(c >> 16);
    }
}

void UnpackScalar(const std::uint8_t* colours, const TColor32* alphaFrom, int first, int count,
                  TColor32* out) {
    for (int x = first; x < count; ++x) {
        const std::uint8_t* s = colours + std::size_t(x) * 3;
        out[x] = (alphaFrom[x] & 0xFF000000u) | TColor32(s[0]) | (TColor32(s[1]) << 8) |
                 (TColor32(s[2]) << 16);
    }
}

#if defined(VZ_HAS_SSSE3_BYTES)

bool ProcessorHasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}

// Sixteen pixels to 48 bytes: each four pixels close up to 12 bytes, then the four
// pieces are laid end to end in three vectors. Returns the pixels done.
VZ_SSSE3 int PackSsse3(const TColor32* pixels, int count, std::uint8_t* colours) {
    // Keeps bytes 0 to 2 of each pixel and drops the alpha byte; the -1 entries zero the top four
    // bytes so the shifted pieces below can be ORed without masking.
    const __m128i close = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(pixels + x);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(in), close);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), close);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), close);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), close);
        auto* out = reinterpret_cast<__m128i*>(colours + std::size_t(x) * 3);
        // The first store is a's 12 bytes plus b's first 4; the next take b's last 8 with c's
        // first 8, then c's last 4 with d's 12.
        _mm_storeu_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}

// Four pixels from 12 of the 16 bytes read; the loop stops while 16 bytes remain
// readable. Returns the pixels done.
VZ_SSSE3 int UnpackSsse3(const std::uint8_t* colours, const TColor32* alphaFrom, int count,
                         TColor32* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // With count = 10 the loop runs at x = 0 and x = 4, reading bytes up to 27 of 30, and leaves
    // pixels 8 and 9 to the scalar loop.
    for (; x + 6 <= count; x += 4) { // bytes 3x .. 3x + 15 lie within 3 * count
        const __m128i c = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + std::size_t(x) * 3)),
            spread);
        const __m128i a =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaFrom + x)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(a, c));
    }
    return x;
}

// Checked once at static initialisation; every later call only reads the flag.
const bool kSsse3 = ProcessorHasSsse3();

#endif

} // namespace

void PackColours(const TColor32* pixels, int count, std::uint8_t* colours) {
    int done = 0;
#if defined(VZ_HAS_SSSE3_BYTES)
    if (kSsse3) done = PackSsse3(pixels, count, colours);
#endif
    PackScalar(pixels, done, count, colours);
}

void UnpackColours(const std::uint8_t* colours, const TColor32* alphaFrom, int count,
                   TColor32* out) {
    int done = 0;
#if defined(VZ_HAS_SSSE3_BYTES)
    if (kSsse3) done = UnpackSsse3(colours, alphaFrom, count, out);
#endif
    UnpackScalar(colours, alphaFrom, done, count, out);
}

} // namespace vz
