/*
 * Picks an animation decoder from the file's extension, and enforces the animation pixel limit on
 * top of the general image-size check.
 */
#include "imaging/files/AnimationDecoder.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/GifAnimation.h"
#include "imaging/files/WebpAnimation.h"

#include <algorithm>
#include <cctype>

namespace vz {

namespace {

std::string LowerExtension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    // A dot that appears only in a folder name ("dir.x/file") gives no extension, and so does a
    // name without any dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

} // namespace

void CheckAnimationSize(long long width, long long height) {
    CheckImageSize(width, height);
    if (width * height > kMaxAnimationPixels) throw EImageError("Image too large");
}

std::unique_ptr<TAnimationDecoder> OpenAnimation(const std::string& fileName) {
    const std::string extension = LowerExtension(fileName);
    // The comparison ignores case, so "A.GIF" opens as GIF; the whole file is read into memory
    // before the decoder is built.
    if (extension == "gif") return std::make_unique<TGifAnimation>(ReadFileBytes(fileName));
    if (extension == "webp") return std::make_unique<TWebpAnimation>(ReadFileBytes(fileName));
    return nullptr;
}

} // namespace vz
