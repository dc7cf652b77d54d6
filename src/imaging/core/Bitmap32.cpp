#include "imaging/core/Bitmap32.h"

#include "imaging/core/ImageError.h"

#include <algorithm>

namespace vz {

TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
    SetSize(width, height, fill);
}

// Takes the new size, or empties the bitmap for a size below 1; true when there
// are pixels to make.
bool TBitmap32::TakeSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        width_ = height_ = 0;
        pixels_.reset();
        return false;
    }
    CheckImageSize(width, height);
    width_ = width;
    height_ = height;
    return true;
}

void TBitmap32::SetSize(int width, int height, TColor32 fill) {
    if (TakeSize(width, height))
        pixels_ = std::make_shared<TPixels>(std::size_t(width) * height, fill);
}

void TBitmap32::SetSizeUninitialised(int width, int height) {
    // The old pixels go first: a picture replaced by a new one of its size never
    // needs both in memory. A failed allocation leaves an empty bitmap.
    const bool any = TakeSize(width, height);
    pixels_.reset();
    if (!any) return;
    width_ = height_ = 0;
    auto pixels = std::make_shared<TPixels>();
    pixels->resize(std::size_t(width) * height);
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
}

void TBitmap32::Clear(TColor32 fill) {
    if (Empty()) return;
    if (pixels_.use_count() > 1)
        pixels_ = std::make_shared<TPixels>(std::size_t(width_) * height_, fill);
    else
        std::fill(pixels_->begin(), pixels_->end(), fill);
}

TColor32* TBitmap32::Bits() {
    Detach();
    return pixels_ ? pixels_->data() : nullptr;
}

void TBitmap32::Detach() {
    if (pixels_ && pixels_.use_count() > 1) pixels_ = std::make_shared<TPixels>(*pixels_);
}

bool TBitmap32::SharesPixelsWith(const TBitmap32& other) const {
    return pixels_ && pixels_ == other.pixels_;
}

bool TBitmap32::operator==(const TBitmap32& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    if (pixels_ == other.pixels_) return true;
    return *pixels_ == *other.pixels_;
}

} // namespace vz
