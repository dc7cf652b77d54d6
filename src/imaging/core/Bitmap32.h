#pragma once

#include "imaging/core/PixelAllocator.h"

#include <cstdint>
#include <memory>

namespace vz {

// 0xAARRGGBB, not premultiplied.
using TColor32 = std::uint32_t;

constexpr TColor32 Color32(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr unsigned AlphaOf(TColor32 c) {
    return c >> 24;
}
constexpr unsigned RedOf(TColor32 c) {
    return (c >> 16) & 0xFF;
}
constexpr unsigned GreenOf(TColor32 c) {
    return (c >> 8) & 0xFF;
}
constexpr unsigned BlueOf(TColor32 c) {
    return c & 0xFF;
}
constexpr TColor32 WithAlpha(TColor32 c, unsigned a) {
    return (c & 0x00FFFFFF) | (TColor32(a) << 24);
}

// A 32-bit ARGB image whose pixel storage is shared between copies until one of
// them writes (copy-on-write), so undo copies, the view and the document may hold
// the same picture at no cost. Writing accessors detach; const accessors never do.
class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Resizes to width x height filled with `fill`; sizes below 1 give an empty bitmap.
    void SetSize(int width, int height, TColor32 fill = 0);
    // The same with fresh pixels left as the memory gives them, for a caller that
    // writes every pixel next (a decoder, a whole-picture operation).
    void SetSizeUninitialised(int width, int height);
    void Clear(TColor32 fill);

    const TColor32* Bits() const { return pixels_ ? pixels_->data() : nullptr; }
    TColor32* Bits();
    const TColor32* ScanLine(int y) const { return Bits() + std::size_t(y) * width_; }
    TColor32* ScanLine(int y) { return Bits() + std::size_t(y) * width_; }

    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }

    // True while both bitmaps still read the same pixel memory.
    bool SharesPixelsWith(const TBitmap32& other) const;

    bool operator==(const TBitmap32& other) const;

private:
    using TPixels = TPixelVector<TColor32>;

    void Detach();
    bool TakeSize(int width, int height);

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<TPixels> pixels_;
};

} // namespace vz
