/*
 * Converts between 24- or 32-bit pictures, whose bytes run B, G, R, and the ADA pixel stream of
 * each colour model. It also converts between one-byte and wide channel values. EncodePixelStream
 * maps each pixel to 1, 3 or 4 bytes by model; a paletted stream is a 768-byte palette followed by
 * indices. DecodePixelStream checks the stream length and expands the stream to a 24-bit picture.
 * WidenChannels puts each byte into a 2- or 4-byte slot, and NarrowChannels takes it back out.
 */
#include "imaging/files/AdaPixelStream.h"

#include "imaging/core/ImageError.h"
#include "imaging/core/PixelMath.h"
#include "imaging/files/ColorQuantizer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vz {

namespace {

constexpr std::size_t kPaletteBytes = 768;

// floor(a / b) for b > 0, whatever the sign of a.
constexpr long long FloorDiv(long long a, long long b) {
    // Rounds toward minus infinity: FloorDiv(-3, 2) is -((3 + 1) / 2) = -2, where C++ division
    // gives -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::uint8_t ToByte(long long v) {
    return static_cast<std::uint8_t>(Clamp255(v));
}

// Calls f(b, g, r, out) for every pixel of a 24- or 32-bit picture, out advancing by
// `bytes` per pixel through the stream.
template <typename F> void ForEachPixel(const TPicture& p, std::uint8_t* out, int bytes, F f) {
    // The fourth byte of a 32-bit pixel is never passed to f, so alpha never reaches the stream.
    const int step = p.PixelFormat == TPixelFormat::Bit32 ? 4 : 3;
    for (int y = 0; y < p.Height; ++y) {
        const std::uint8_t* s = p.ScanLine(y);
        for (int x = 0; x < p.Width; ++x, s += step, out += bytes)
            f(s[0], s[1], s[2], out);
    }
}

void EncodeYCbCr(int b, int g, int r, std::uint8_t* o) {
    // Chroma is offset by 128 and rounding is half to even. White (255, 255, 255) gives Y 255 and
    // Cb and Cr of 128, because the luma weights sum to 1.
    o[0] = ToByte(RoundHalfEven(0.299 * r + 0.587 * g + 0.114 * b));
    o[1] = ToByte(RoundHalfEven(-0.1687 * r - 0.3313 * g + 0.5 * b) + 128);
    o[2] = ToByte(RoundHalfEven(0.5 * r - 0.4187 * g - 0.0813 * b) + 128);
}

void EncodeYUV(int b, int g, int r, std::uint8_t* o) {
    // The integer weights sum to 256, so s / 256 is the luma; white gives s = 65280 and Y = 255.
    // For blue 255 alone, s = 7395 and U = floor(57885 × 144 / 65536) + 128 = 127 + 128 = 255.
    const long long s = 77LL * r + 150LL * g + 29LL * b;
    o[0] = std::uint8_t(s / 256);
    o[1] = std::uint8_t(FloorDiv((256LL * b - s) * 144, 65536) + 128);
    o[2] = std::uint8_t(FloorDiv((256LL * r - s) * 183, 65536) + 128);
}

void EncodeCMYK(int b, int g, int r, std::uint8_t* o) {
    const int c = 255 - r, m = 255 - g, y = 255 - b;
    // k takes the part common to all three inks. Black gives k = 255 with zero inks, and pure red
    // gives c = 0, m = 255, y = 255, k = 0.
    const int k = std::min({c, m, y});
    o[0] = std::uint8_t(c - k);
    o[1] = std::uint8_t(m - k);
    o[2] = std::uint8_t(y - k);
    o[3] = std::uint8_t(k);
}

std::vector<std::uint8_t> EncodePaletted(const TPicture& picture) {
    // An 8-bit picture is used as indices with its own palette; other formats are quantised first.
    // The palette has 256 slots of B, G, R. Unused slots stay zero, and colours beyond 256 are
    // dropped.
    const TPicture indexed =
        picture.PixelFormat == TPixelFormat::Bit8 ? picture : QuantizeTo256Colors(picture);
    std::vector<std::uint8_t> out(kPaletteBytes + std::size_t(indexed.Width) * indexed.Height);
    const std::size_t colours = std::min<std::size_t>(indexed.Palette.size(), 256);
    for (std::size_t i = 0; i < colours; ++i) {
        out[3 * i] = std::uint8_t(BlueOf(indexed.Palette[i]));
        out[3 * i + 1] = std::uint8_t(GreenOf(indexed.Palette[i]));
        out[3 * i + 2] = std::uint8_t(RedOf(indexed.Palette[i]));
    }
    std::uint8_t* d = out.data() + kPaletteBytes;
    for (int y = 0; y < indexed.Height; ++y, d += indexed.Width)
        std::memcpy(d, indexed.ScanLine(y), std::size_t(indexed.Width));
    return out;
}

void DecodeYCbCr(const std::uint8_t* s, std::uint8_t* d) {
    // This inverts EncodeYCbCr: 255, 128, 128 gives white.
    const double y = s[0], cb = s[1] - 128.0, cr = s[2] - 128.0;
    d[2] = ToByte(RoundHalfEven(y + 1.402 * cr));
    d[1] = ToByte(RoundHalfEven(y - 0.34414 * cb - 0.71414 * cr));
    d[0] = ToByte(RoundHalfEven(y + 1.772 * cb));
}

void DecodeYUV(const std::uint8_t* s, std::uint8_t* d) {
    const int y = s[0];
    // Blue and red are recovered from their chroma differences first. Green is then solved from
    // the luma sum, (256y - 29b - 77r) / 150.
    const int b = Clamp255(y + TruncDiv((s[1] - 128) * 256, 144));
    const int r = Clamp255(y + TruncDiv((s[2] - 128) * 256, 183));
    d[0] = std::uint8_t(b);
    d[1] = std::uint8_t(Clamp255(TruncDiv(256 * y - 29 * b - 77 * r, 150)));
    d[2] = std::uint8_t(r);
}

void DecodeCMYK(const std::uint8_t* s, std::uint8_t* d) {
    const int k = s[3];
    // Each ink plus black is taken from 255, and the result is 0 once that sum reaches 255; c = 0
    // with k = 0 gives red 255.
    d[2] = std::uint8_t(s[0] + k >= 255 ? 0 : 255 - s[0] - k);
    d[1] = std::uint8_t(s[1] + k >= 255 ? 0 : 255 - s[1] - k);
    d[0] = std::uint8_t(s[2] + k >= 255 ? 0 : 255 - s[2] - k);
}

TPicture DecodePaletted(std::span<const std::uint8_t> stream, TPicture out) {
    // Each index selects the three bytes at 3 × index in the palette, at most 767.
    // DecodePixelStream has already checked that the palette and every index are present.
    const std::uint8_t* idx = stream.data() + kPaletteBytes;
    for (int y = 0; y < out.Height; ++y) {
        std::uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < out.Width; ++x, ++idx, d += 3)
            std::memcpy(d, &stream[3u * *idx], 3);
    }
    return out;
}

} // namespace

bool IsAdaModel(std::uint32_t model) {
    return model >= kAdaGrayScale && model <= kAdaYUV;
}

int AdaBytesPerPixel(std::uint32_t model) {
    switch (model) {
    case kAdaGrayScale:
    case kAdaPaletted:
        return 1;
    case kAdaCMYK:
        return 4;
    default:
        return 3;
    }
}

// Paletted output is handled before normalisation so that an 8-bit picture keeps its indices.
// Other formats are normalised on a copy, leaving the caller's picture unchanged.
std::vector<std::uint8_t> EncodePixelStream(const TPicture& picture, std::uint32_t model) {
    if (!IsAdaModel(model))
        throw EImageError("Unsupported ADA color model " + std::to_string(model));
    if (model == kAdaPaletted) return EncodePaletted(picture);
    if (picture.PixelFormat != TPixelFormat::Bit24 && picture.PixelFormat != TPixelFormat::Bit32) {
        TPicture copy = picture;
        NormalizeTo24Or32(copy);
        return EncodePixelStream(copy, model);
    }
    const int bytes = AdaBytesPerPixel(model);
    std::vector<std::uint8_t> out(std::size_t(picture.Width) * picture.Height * bytes);
    std::uint8_t* o = out.data();
    switch (model) {
    case kAdaGrayScale:
        ForEachPixel(picture, o, 1, [](int b, int g, int r, std::uint8_t* d) {
            // The grey value is the truncated mean; (10, 20, 31) gives 20.
            d[0] = std::uint8_t((r + g + b) / 3);
        });
        break;
    case kAdaRGB:
        ForEachPixel(picture, o, 3, [](int b, int g, int r, std::uint8_t* d) {
            d[0] = std::uint8_t(b), d[1] = std::uint8_t(g), d[2] = std::uint8_t(r);
        });
        break;
    case kAdaCMY:
        ForEachPixel(picture, o, 3, [](int b, int g, int r, std::uint8_t* d) {
            d[0] = std::uint8_t(255 - b), d[1] = std::uint8_t(255 - g),
            d[2] = std::uint8_t(255 - r);
        });
        break;
    case kAdaCMYK:
        ForEachPixel(picture, o, 4, EncodeCMYK);
        break;
    case kAdaYCbCr:
        ForEachPixel(picture, o, 3, EncodeYCbCr);
        break;
    case kAdaYUV:
        ForEachPixel(picture, o, 3, EncodeYUV);
        break;
    }
    return out;
}

TPicture DecodePixelStream(std::span<const std::uint8_t> stream, std::uint32_t model, int width,
                           int height) {
    if (!IsAdaModel(model))
        throw EImageError("Corrupt ADA image: unknown color model " + std::to_string(model));
    CheckImageSize(width, height);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const std::size_t needed =
        pixels * AdaBytesPerPixel(model) + (model == kAdaPaletted ? kPaletteBytes : 0);
    // A longer stream is accepted, and bytes past `needed` are ignored.
    if (stream.size() < needed) throw EImageError("Corrupt ADA image: pixel data too short");

    TPicture out;
    out.SetSize(TPixelFormat::Bit24, width, height);
    if (model == kAdaPaletted) return DecodePaletted(stream, std::move(out));
    if (model == kAdaRGB) {
        // An RGB stream is already in the B, G, R order of a 24-bit picture, so it is copied
        // whole.
        std::memcpy(out.Data.data(), stream.data(), pixels * 3);
        return out;
    }
    const std::uint8_t* s = stream.data();
    std::uint8_t* d = out.Data.data();
    switch (model) {
    case kAdaGrayScale:
        for (std::size_t i = 0; i < pixels; ++i, ++s, d += 3)
            d[0] = d[1] = d[2] = *s;
        break;
    case kAdaCMY:
        for (std::size_t i = 0; i < pixels * 3; ++i)
            d[i] = std::uint8_t(255 - s[i]);
        break;
    case kAdaCMYK:
        for (std::size_t i = 0; i < pixels; ++i, s += 4, d += 3)
            DecodeCMYK(s, d);
        break;
    case kAdaYCbCr:
        for (std::size_t i = 0; i < pixels; ++i, s += 3, d += 3)
            DecodeYCbCr(s, d);
        break;
    case kAdaYUV:
        for (std::size_t i = 0; i < pixels; ++i, s += 3, d += 3)
            DecodeYUV(s, d);
        break;
    }
    return out;
}

std::vector<std::uint8_t> WidenChannels(std::vector<std::uint8_t> stream, int channelSize) {
    // An 8-bit channel, or any size other than 16 or 32, returns the stream unchanged. Otherwise
    // the byte goes into position 1 of 2 or 2 of 4 and the other bytes stay zero; for example,
    // 0xAB at 16 bits becomes 00 AB.
    if (channelSize != 16 && channelSize != 32) return stream;
    const std::size_t width = std::size_t(channelSize / 8);
    const std::size_t at = width == 2 ? 1 : 2; // the byte that carries v
    std::vector<std::uint8_t> out(stream.size() * width, 0);
    for (std::size_t i = 0; i < stream.size(); ++i)
        out[i * width + at] = stream[i];
    return out;
}

std::vector<std::uint8_t> NarrowChannels(std::span<const std::uint8_t> stream, int channelSize,
                                         std::size_t needed) {
    const std::size_t width = std::size_t(channelSize / 8);
    const std::size_t at = width == 2 ? 1 : 2;
    // Reads the same byte position that WidenChannels wrote and takes at most `needed` values. If
    // exactly one value is missing, the last one is repeated: needed 7 with 12 bytes at 16 bits
    // gives 6 values plus a copy of the sixth.
    const std::size_t values = std::min(stream.size() / width, needed);
    std::vector<std::uint8_t> out;
    out.reserve(values + 1);
    for (std::size_t i = 0; i < values; ++i)
        out.push_back(stream[i * width + at]);
    if (values + 1 == needed && values > 0) out.push_back(out.back());
    return out;
}

} // namespace vz
