#include "imaging/files/AdaDeltaCodec.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/ZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace vz {

namespace {

// Groups of three pixels (Y0 C0 D0 Y1 C1 D1 Y2 C2 D2) keep Y0 C0 Y1 D1 Y2.
std::vector<std::uint8_t> Subsample(const std::vector<std::uint8_t>& s) {
    const std::size_t pixels = s.size() / 3;
    std::vector<std::uint8_t> out;
    out.reserve(SubsampledSize(pixels));
    for (std::size_t p = 0; p < pixels; p += 3) {
        const std::uint8_t* g = s.data() + 3 * p;
        const std::size_t inGroup = std::min<std::size_t>(3, pixels - p);
        out.push_back(g[0]);
        out.push_back(g[1]);
        if (inGroup >= 2) {
            out.push_back(g[3]);
            out.push_back(g[5]);
        }
        if (inGroup == 3) out.push_back(g[6]);
    }
    return out;
}

// Every Y present gives one pixel; a chroma value a short group lacks comes from the
// group before (128 before the first).
std::vector<std::uint8_t> Unsubsample(const std::vector<std::uint8_t>& s, std::size_t maxBytes) {
    std::vector<std::uint8_t> out;
    out.reserve(std::min(maxBytes, s.size() / 5 * 9 + 9));
    std::uint8_t c = 128, d = 128;
    for (std::size_t i = 0; i < s.size() && out.size() < maxBytes; i += 5) {
        const std::size_t n = std::min<std::size_t>(5, s.size() - i);
        const std::uint8_t* g = s.data() + i;
        if (n >= 2) c = g[1];
        if (n >= 4) d = g[3];
        for (std::size_t y = 0; y < n && out.size() < maxBytes; y += 2) {
            out.push_back(g[y]);
            out.push_back(c);
            out.push_back(d);
        }
    }
    if (out.size() > maxBytes) out.resize(maxBytes);
    return out;
}

} // namespace

std::uint8_t QuantiseDeltaByte(std::uint8_t v) {
    int q = v;
    if (q % 3 == 1)
        q -= 1;
    else if (q % 3 == 2)
        q += 1;
    if (q >= 255) q = 254;
    if (q == 0) q = 1;
    return std::uint8_t(q);
}

std::size_t SubsampledSize(std::size_t pixels) {
    const std::size_t rest = pixels % 3;
    return pixels / 3 * 5 + (rest == 1 ? 2 : rest == 2 ? 4 : 0);
}

std::vector<std::uint8_t> EncodeDeltaCodec(std::span<const std::uint8_t> stream,
                                           std::size_t rowLength) {
    std::array<std::uint8_t, 256> table;
    for (int v = 0; v < 256; ++v)
        table[v] = QuantiseDeltaByte(std::uint8_t(v));
    std::vector<std::uint8_t> q(stream.size());
    for (std::size_t i = 0; i < stream.size(); ++i)
        q[i] = table[stream[i]];
    // Backwards, so each comparison still sees the quantised byte of the row above.
    if (rowLength > 0) {
        for (std::size_t i = q.size(); i-- > rowLength;)
            if (q[i] == q[i - rowLength]) q[i] = 0;
    }
    return ZlibCompress(Subsample(q), Z_DEFAULT_COMPRESSION);
}

std::vector<std::uint8_t> DecodeDeltaCodec(std::span<const std::uint8_t> coded,
                                           std::size_t rowLength, std::size_t streamSize) {
    if (rowLength == 0) throw EImageError("Corrupt ADA image: row length is 0");
    const std::size_t pixels = (streamSize + 2) / 3;
    std::vector<std::uint8_t> s =
        Unsubsample(ZlibInflate(coded, SubsampledSize(pixels)), streamSize);
    // A group of pixels that spans the end of the first row takes a chroma value from
    // the second row, where 0 means "as in the row above"; the first row has no row
    // above, so such a 0 would decode as an extreme colour. It takes the same byte of
    // the pixel before it instead (128 for the very first pixel).
    for (std::size_t i = 0; i < std::min(rowLength, s.size()); ++i)
        if (s[i] == 0) s[i] = i >= 3 ? s[i - 3] : 128;
    for (std::size_t i = rowLength; i < s.size(); ++i)
        if (s[i] == 0) s[i] = s[i - rowLength];
    return s;
}

} // namespace vz
