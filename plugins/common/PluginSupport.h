#pragma once

// Helpers every image plug-in of the program shares: result codes, the size limit
// checked before anything is allocated, reading a file whole, the options text and
// handing a decoded picture over to the host. Header only, so that each plug-in
// stays one shared library without further dependencies.

#include "imaging/core/ImageError.h"
#include "imaging/files/ImagePluginAbi.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vz::plugin {

constexpr std::int32_t kOk = 0, kCannotOpen = 2, kBadData = 3, kBadFormat = 4, kCannotClose = 5,
                       kTooLarge = kPluginTooLarge;

// Files above this size are not read into memory: no picture within the program's
// limits needs more, even stored uncompressed.
constexpr long long kMaxFileBytes = 2LL * kMaxImagePixels;

// The program's "Image too large" limit, checked before pixels are allocated;
// callers that must stay smaller (the fuzz targets) give a lower pixel count.
inline bool SizeAllowed(long long width, long long height, long long maxPixels = kMaxImagePixels) {
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= maxPixels;
}

inline std::int32_t SizeResult(long long width, long long height,
                               long long maxPixels = kMaxImagePixels) {
    if (width < 1 || height < 1) return kBadData;
    return SizeAllowed(width, height, maxPixels) ? kOk : kTooLarge;
}

// Reads the whole file; kCannotOpen when it cannot be opened, kBadData when it
// cannot be read or is implausibly large.
inline std::int32_t ReadWholeFile(const char* fileName, std::vector<std::uint8_t>& bytes) {
    if (!fileName) return kCannotOpen;
    FILE* f = std::fopen(fileName, "rb");
    if (!f) return kCannotOpen;
    std::int32_t result = kOk;
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > kMaxFileBytes || std::fseek(f, 0, SEEK_SET) != 0) {
        result = kBadData;
    } else {
        try {
            bytes.resize(std::size_t(size));
        } catch (const std::bad_alloc&) {
            result = kBadData;
        }
        if (result == kOk && size > 0 &&
            std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            result = kBadData;
    }
    std::fclose(f);
    return result;
}

// Pixel storage handed to the host; released by FreePixels.
inline std::uint8_t* NewPixels(long long width, long long height, int bytesPerPixel) {
    return new (std::nothrow)
        std::uint8_t[std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel)];
}

inline void HandOver(TImageContainer& image, int width, int height, int bytesPerPixel,
                     std::int32_t pixelFormat, std::uint8_t* pixels) {
    image = TImageContainer{width,   height, width * bytesPerPixel, pixelFormat, pixels,
                            nullptr, nullptr};
}

inline std::int32_t FreePixels(TImageContainer* image) {
    if (!image) return kBadData;
    delete[] static_cast<std::uint8_t*>(image->Pixels);
    image->Pixels = nullptr;
    return kOk;
}

// The value of "key=value" in an options text of such pairs separated by ";", ","
// or spaces; empty when absent.
inline std::string OptionValue(const char* options, const char* key) {
    if (!options) return {};
    const std::string text = options, wanted = std::string(key) + "=";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(";, ", at), text.size());
        if (text.compare(at, wanted.size(), wanted) == 0 && at + wanted.size() <= end)
            return text.substr(at + wanted.size(), end - at - wanted.size());
        at = end + 1;
    }
    return {};
}

// A number option within [low, high]; `fallback` when absent or not a number.
inline double NumberOption(const char* options, const char* key, double fallback, double low,
                           double high) {
    const std::string value = OptionValue(options, key);
    if (value.empty()) return fallback;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0') return fallback;
    return number < low ? low : number > high ? high : number;
}

// The picture the host hands to a writer as tightly packed 8-bit blue, green, red
// (and alpha when `withAlpha`); false for a record the writer cannot take.
inline bool PackedBgr(const TImageContainer& image, bool withAlpha,
                      std::vector<std::uint8_t>& out) {
    if (!image.Pixels || image.Width < 1 || image.Height < 1 ||
        !SizeAllowed(image.Width, image.Height))
        return false;
    const int format = image.PixelFormat;
    const int inBytes = format == 3 ? 3 : format == kPluginBgra32 ? 4 : 1;
    if (format != 3 && format != kPluginBgra32 && format != 1 && format != kPluginGrey8)
        return false;
    if (image.BytesPerLine < image.Width * inBytes) return false;
    const int outBytes = withAlpha ? 4 : 3;
    out.resize(std::size_t(image.Width) * image.Height * outBytes);
    const auto* pixels = static_cast<const std::uint8_t*>(image.Pixels);
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* s = pixels + std::size_t(image.BytesPerLine) * y;
        std::uint8_t* d = out.data() + std::size_t(image.Width) * outBytes * y;
        for (int x = 0; x < image.Width; ++x, d += outBytes) {
            if (inBytes == 1) {
                const std::uint8_t* p =
                    format == 1 && image.Palette ? image.Palette + 3 * s[x] : nullptr;
                d[0] = p ? p[2] : s[x];
                d[1] = p ? p[1] : s[x];
                d[2] = p ? p[0] : s[x];
            } else {
                std::memcpy(d, s + std::size_t(x) * inBytes, 3);
            }
            if (withAlpha) d[3] = inBytes == 4 ? s[4 * x + 3] : 255;
        }
    }
    return true;
}

// Swaps red and blue of packed 3- or 4-byte pixels in place.
inline void SwapRedBlue(std::uint8_t* pixels, std::size_t count, int bytesPerPixel) {
    for (std::size_t i = 0; i < count; ++i, pixels += bytesPerPixel) {
        const std::uint8_t r = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = r;
    }
}

// True when some pixel of packed 4-byte pixels is not fully opaque.
inline bool HasTransparency(const std::vector<std::uint8_t>& bgra) {
    for (std::size_t i = 3; i < bgra.size(); i += 4)
        if (bgra[i] != 255) return true;
    return false;
}

} // namespace vz::plugin
