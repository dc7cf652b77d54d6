/*
 * Turns a block of raw pixel bytes into a 24-bit picture and turns a picture back into such a
 * block, following the parameters the caller set on TRawImage. DecodeRaw first brings run-length
 * or planar colour data into interleaved form, then copies whole rows into blue-green-red scan
 * lines, top down or bottom up. EncodeRaw does the reverse: it writes a header area of exactly
 * DataOffset bytes, then interleaved pixels, and splits them into planes at the end when asked.
 * LoadRaw and SaveRaw only add the file reading and writing.
 */
#include "imaging/files/RawImage.h"

#include "imaging/core/ImageError.h"

#include <algorithm>
#include <unistd.h>

namespace vz {

namespace {

// Expands run-length packets (a count byte, then one pixel repeated count times)
// until the data ends or `needed` bytes exist; more would never be read.
TBytes ExpandPackets(const std::uint8_t* data, std::size_t size, int pixelBytes,
                     std::size_t needed) {
    TBytes out;
    // The reservation is bounded by the input size, so a large `needed` with little data behind it
    // is not allocated up front.
    out.reserve(std::min<std::size_t>(needed, size * 85));
    std::size_t pos = 0;
    // A trailing packet shorter than 1 + pixelBytes bytes is dropped, and a count of 0 consumes
    // its packet without output. With 3-byte pixels, 02 10 20 30 gives 10 20 30 10 20 30.
    while (pos + 1 + pixelBytes <= size && out.size() < needed) {
        unsigned count = data[pos];
        const std::uint8_t* pixel = data + pos + 1;
        // `needed` is a whole number of pixels, so stopping here between pixels never leaves a
        // partial pixel or overshoots.
        for (unsigned i = 0; i < count && out.size() < needed; ++i)
            out.insert(out.end(), pixel, pixel + pixelBytes);
        pos += 1 + pixelBytes;
    }
    return out;
}

// Rewrites `planes` planes of `planeSize` bytes as interleaved pixels; only the
// pixels for which every plane holds a byte are produced.
TBytes InterleavePlanes(const std::uint8_t* data, std::size_t size, int planes,
                        std::size_t planeSize) {
    const std::size_t before = planeSize * std::size_t(planes - 1);
    // Only pixels present in the last plane count. With 3 planes of 100 bytes, 250 bytes give 50
    // pixels, and 150 bytes give none, even though the first plane is complete.
    const std::size_t pixels = size > before ? std::min(planeSize, size - before) : 0;
    TBytes out(pixels * planes);
    if (pixels == 0) return out;
    for (int p = 0; p < planes; ++p) {
        const std::uint8_t* plane = data + planeSize * p;
        for (std::size_t i = 0; i < pixels; ++i)
            out[i * planes + p] = plane[i];
    }
    return out;
}

// The inverse of InterleavePlanes: plane p takes byte p of every pixel, and a trailing remainder
// shorter than one pixel is dropped.
TBytes SplitPlanes(const std::uint8_t* data, std::size_t size, int planes) {
    const std::size_t pixels = size / planes;
    TBytes out(pixels * planes);
    for (std::size_t i = 0; i < pixels; ++i)
        for (int p = 0; p < planes; ++p)
            out[pixels * p + i] = data[i * planes + p];
    return out;
}

unsigned CmykChannel(unsigned c, unsigned k) {
    // Clamps to 0 when cyan and black together reach full ink: c 50 with k 100 gives 105, and c
    // 200 with k 100 gives 0.
    return c + k >= 255 ? 0 : 255 - c - k;
}

// Stores one file pixel into a blue, green, red triple.
void DecodePixel(std::uint8_t layout, const std::uint8_t* s, std::uint8_t* d) {
    // The output is blue, green, red, so RGB swaps the first and third bytes. Greyscale never
    // arrives here because DecodeRaw handles it itself.
    switch (layout) {
    case TRawImage::LayoutRGB:
        d[0] = s[2], d[1] = s[1], d[2] = s[0];
        break;
    case TRawImage::LayoutBGR:
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        break;
    case TRawImage::LayoutCMY:
        d[0] = 255 - s[2], d[1] = 255 - s[1], d[2] = 255 - s[0];
        break;
    default: // CMYK
        d[0] = std::uint8_t(CmykChannel(s[2], s[3]));
        d[1] = std::uint8_t(CmykChannel(s[1], s[3]));
        d[2] = std::uint8_t(CmykChannel(s[0], s[3]));
        break;
    }
}

// Greyscale stores only the red channel. For CMYK, black is the smallest complement and is taken
// out of all three: grey 128,128,128 becomes 0,0,0,127, and DecodePixel turns that back into 128.
void EncodePixel(std::uint8_t layout, TColor32 c, TBytes& out) {
    const unsigned r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    switch (layout) {
    case TRawImage::LayoutGray:
        out.push_back(std::uint8_t(r));
        break;
    case TRawImage::LayoutRGB:
        out.insert(out.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
        break;
    case TRawImage::LayoutBGR:
        out.insert(out.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)});
        break;
    case TRawImage::LayoutCMY:
        out.insert(out.end(),
                   {std::uint8_t(255 - r), std::uint8_t(255 - g), std::uint8_t(255 - b)});
        break;
    default: {
        const unsigned cc = 255 - r, m = 255 - g, y = 255 - b;
        const unsigned k = std::min({cc, m, y});
        out.insert(out.end(), {std::uint8_t(cc - k), std::uint8_t(m - k), std::uint8_t(y - k),
                               std::uint8_t(k)});
        break;
    }
    }
}

} // namespace

int TRawImage::BytesPerPixel() const {
    switch (Layout) {
    case LayoutGray:
        return 1;
    case LayoutCMYK:
        return 4;
    default:
        return 3;
    }
}

std::uint64_t TRawImage::PixelDataSize() const {
    if (Width <= 0 || Height <= 0) return 0;
    // The product is computed in 64 bits so that large dimensions cannot overflow.
    return std::uint64_t(Width) * std::uint64_t(Height) * std::uint64_t(BytesPerPixel());
}

void TRawImage::CheckParameters() const {
    if (Layout > LayoutCMYK) throw EImageError("Unsupported raw pixel layout");
    if (Arrangement > Planar) throw EImageError("Unsupported raw pixel arrangement");
    if (DataOffset < 0) throw EImageError("Invalid raw data offset");
    if (Width < 0 || Height < 0) throw EImageError("Invalid image size");
}

void TRawImage::LoadRaw(const std::string& fileName) {
    DecodeRaw(ReadFileBytes(fileName));
}

void TRawImage::DecodeRaw(const TBytes& file) {
    CheckParameters();
    // The picture is reset first, so a zero dimension leaves an empty picture.
    Bitmap = TPicture();
    if (Width == 0 || Height == 0) return;
    Bitmap.SetSize(TPixelFormat::Bit24, Width, Height);

    // An offset past the end of the file leaves no data, and every scan line keeps what SetSize
    // gave it.
    const std::size_t start = std::min<std::size_t>(std::size_t(DataOffset), file.size());
    const std::uint8_t* data = file.data() + start;
    std::size_t size = file.size() - start;
    const int pixelBytes = BytesPerPixel();
    TBytes rewritten;
    // Greyscale ignores the arrangement: its bytes are always read as stored.
    if (Layout != LayoutGray && Arrangement == RunLength) {
        rewritten = ExpandPackets(data, size, pixelBytes, PixelDataSize());
    } else if (Layout != LayoutGray && Arrangement == Planar) {
        rewritten = InterleavePlanes(data, size, pixelBytes, std::size_t(Width) * Height);
    }
    if (Layout != LayoutGray && Arrangement != Interleaved) {
        data = rewritten.data();
        size = rewritten.size();
    }

    const std::size_t rowBytes = std::size_t(Width) * pixelBytes;
    std::size_t pos = 0;
    for (int row = 0; row < Height && pos < size; ++row) {
        // With BottomUp, the first row in the file becomes the last scan line.
        std::uint8_t* d = Bitmap.ScanLine(BottomUp ? Height - 1 - row : row);
        // A short final row fills only its leading pixels: with width 10 in RGB (30 bytes per
        // row), 17 remaining bytes give 5 pixels.
        const std::size_t pixels = std::min(rowBytes, size - pos) / pixelBytes;
        for (std::size_t x = 0; x < pixels; ++x, d += 3) {
            const std::uint8_t* s = data + pos + x * pixelBytes;
            if (Layout == LayoutGray)
                d[0] = d[1] = d[2] = s[0];
            else
                DecodePixel(Layout, s, d);
        }
        pos += rowBytes;
    }
}

TBytes TRawImage::EncodeRaw(const TBytes& prefix) const {
    CheckParameters();
    // The prefix is cut or zero-padded to exactly DataOffset bytes: with an offset of 16 and 10
    // prefix bytes, the 10 bytes are followed by 6 zeros.
    TBytes out(prefix.begin(), prefix.begin() + std::min<std::size_t>(prefix.size(), DataOffset));
    out.resize(std::size_t(DataOffset), 0);
    if (Bitmap.Empty()) return out;
    out.reserve(out.size() + std::size_t(Bitmap.Width) * Bitmap.Height * BytesPerPixel());
    for (int row = 0; row < Bitmap.Height; ++row) {
        const int y = BottomUp ? Bitmap.Height - 1 - row : row;
        for (int x = 0; x < Bitmap.Width; ++x)
            EncodePixel(Layout, PicturePixel(Bitmap, x, y), out);
    }
    // The pixels were written interleaved and are regrouped in place after the header. Greyscale
    // has a single plane, so it stays as it is.
    if (Arrangement == Planar && BytesPerPixel() > 1) {
        TBytes planes =
            SplitPlanes(out.data() + DataOffset, out.size() - DataOffset, BytesPerPixel());
        std::copy(planes.begin(), planes.end(), out.begin() + DataOffset);
    }
    return out;
}

void TRawImage::SaveRaw(const std::string& fileName) const {
    TBytes prefix;
    // Without a present file the header area is written as zero bytes.
    if (DataOffset > 0 && ::access(fileName.c_str(), F_OK) == 0) prefix = ReadFileBytes(fileName);
    WriteFileBytes(fileName, EncodeRaw(prefix));
}

} // namespace vz
