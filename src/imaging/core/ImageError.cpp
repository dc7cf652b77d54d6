/*
 * Refuses a side below 1, a side over kMaxImageSide and a pixel count over kMaxImagePixels, each
 * with EImageError.
 */
#include "imaging/core/ImageError.h"

namespace vz {

void CheckImageSize(long long width, long long height) {
    if (width < 1 || height < 1) throw EImageError("Invalid image size");
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        throw EImageError("Image too large");
}

} // namespace vz
