/*
 * Turns pictures and bitmaps into row-by-row vectors of 0xAARRGGBB values and compares them,
 * either channel by channel or pixel by pixel up to the first mismatch. Both Compare overloads
 * first reject differing sizes with std::invalid_argument. They then flatten each side, PixelsOf
 * through PicturePixel and BitmapPixels through Pixel, and hand the two equally long vectors to
 * CompareArgb, which scans the chosen byte lanes. FirstDifference instead stops at the first
 * unequal pixel and formats its position and both values in hex.
 */
#include "support/BitmapCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vz::test {

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string Hex(TColor32 pixel) {
    // Nine chars hold eight hex digits plus the terminator; %08x zero-pads, so 0xFF prints as
    // 000000ff.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", unsigned(pixel));
    return text;
}

void RequireSameSize(int widthA, int heightA, int widthB, int heightB) {
    if (widthA != widthB || heightA != heightB)
        throw std::invalid_argument("comparing a " + SizeText(widthA, heightA) +
                                    " picture with a " + SizeText(widthB, heightB) + " one");
}

// The difference of two equally long rows of 0xAARRGGBB pixels.
TDifference CompareArgb(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                        TChannels channels) {
    // The shifts pick byte lanes: Colour scans 0, 8 and 16; Alpha scans only 24; All scans 0
    // through 24. For example, Colour compares three lanes per pixel, so 10 pixels give a count of
    // 30.
    const int first = channels == TChannels::Alpha ? 24 : 0;
    const int last = channels == TChannels::Colour ? 16 : 24;
    TDifference d;
    long long sum = 0, count = 0;
    // This indexes b by a's length; the callers keep both lengths equal by checking the sizes
    // first.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = first; shift <= last; shift += 8) {
            const int e = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            d.Max = std::max(d.Max, e);
            sum += e;
            ++count;
        }
    // An empty picture leaves count at zero, so Mean stays 0 rather than dividing by zero.
    d.Mean = count != 0 ? double(sum) / double(count) : 0;
    return d;
}

std::vector<std::uint32_t> BitmapPixels(const TBitmap32& bitmap) {
    std::vector<std::uint32_t> out;
    // The size is known in advance, so it is reserved once; the product is taken in size_t, so
    // large sizes do not overflow int.
    out.reserve(std::size_t(bitmap.Width()) * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            out.push_back(bitmap.Pixel(x, y));
    return out;
}

} // namespace

std::vector<std::uint32_t> PixelsOf(const TPicture& picture) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            out.push_back(PicturePixel(picture, x, y));
    return out;
}

std::vector<std::uint32_t> OpaquePixelsOf(const TPicture& picture) {
    std::vector<std::uint32_t> out = PixelsOf(picture);
    // Setting the top byte makes alpha 255 and keeps the colour lanes, so 0x00336699 becomes
    // 0xFF336699.
    for (auto& p : out)
        p |= 0xFF000000u;
    return out;
}

TDifference Compare(const TPicture& a, const TPicture& b, TChannels channels) {
    RequireSameSize(a.Width, a.Height, b.Width, b.Height);
    return CompareArgb(PixelsOf(a), PixelsOf(b), channels);
}

TDifference Compare(const TBitmap32& a, const TBitmap32& b, TChannels channels) {
    RequireSameSize(a.Width(), a.Height(), b.Width(), b.Height());
    return CompareArgb(BitmapPixels(a), BitmapPixels(b), channels);
}

std::string FirstDifference(const TBitmap32& actual, const TBitmap32& expected) {
    // A size mismatch is reported before any pixel is read, so Pixel is never asked for
    // coordinates outside the smaller bitmap.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return "size " + SizeText(actual.Width(), actual.Height()) + ", expected " +
               SizeText(expected.Width(), expected.Height());
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       Hex(actual.Pixel(x, y)) + ", expected " + Hex(expected.Pixel(x, y));
    // An empty string means every pixel matched.
    return {};
}

} // namespace vz::test
