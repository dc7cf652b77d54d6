#pragma once

#include "imaging/core/ImageError.h"

#include <string>

namespace vz {

// A JPEG file whose segment chain breaks: a segment that does not start with 0xFF.
// The message is "<path> is not a valid JPG file, or unknown JPG format".
class EInvalidJpegError : public EImageError {
public:
    explicit EInvalidJpegError(const std::string& fileName);
};

// Size in the baseline frame header, 0 x 0 when there is none before the scan.
struct TJpegFrameSize {
    int width = 0;
    int height = 0;
};

// The JPEG comment (COM segment) of the file, as bytes; empty when there is none. Of
// several comments before the scan the last one counts. A file that ends early gives
// what was found up to there. frameSize, when given, receives the size recorded in
// the baseline frame header.
std::string ReadJPEGComment(const std::string& fileName, TJpegFrameSize* frameSize = nullptr);

// Replaces the comments of the file by one comment holding text cut to its first
// 65530 bytes, placed before the first old comment or the first frame header, Huffman
// table or arithmetic conditioning segment, whichever comes first (so after the
// application segments such as JFIF and EXIF); an empty text removes every comment
// before the scan. Everything else is copied byte for byte. The new file is built in
// memory and renamed over the old one, keeping its permissions and its access and
// modification times; EInvalidJpegError or EFileError leave the file untouched.
void WriteJPEGComment(const std::string& fileName, const std::string& text);

// The longest comment WriteJPEGComment stores.
constexpr std::size_t kMaxJPEGCommentLength = 65530;

} // namespace vz
