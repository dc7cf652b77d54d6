#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace vz {

// giflib's decoder reading a GIF held in memory; its errors are raised as
// EImageError("Invalid GIF file: ..."). The bytes must outlive the stream.
class TGifStream {
public:
    explicit TGifStream(std::span<const std::uint8_t> bytes);
    ~TGifStream();
    TGifStream(const TGifStream&) = delete;
    TGifStream& operator=(const TGifStream&) = delete;

    GifFileType* operator->() const { return gif_; }
    GifFileType* Get() const { return gif_; }
    // Raises the error giflib reported last.
    [[noreturn]] void FailLast() const;

private:
    struct TInput {
        std::span<const std::uint8_t> Bytes;
        std::size_t At = 0;
    };
    static int Read(GifFileType* gif, GifByteType* out, int count);

    TInput input_;
    GifFileType* gif_ = nullptr;
};

[[noreturn]] void FailGif(const std::string& problem);

// The GIF signature, or EImageError.
void CheckGifSignature(std::span<const std::uint8_t> bytes);

// Stored row order of an image: top to bottom, or for an interlaced one rows 0, 8,
// 16, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, ...
std::vector<int> GifRowOrder(int height, bool interlaced);

// The 256 entries of a colour table as opaque colours; entries the table lacks are
// black, and so is every entry without a table.
std::vector<TColor32> GifPalette(const ColorMapObject* map);

// LZW codes of at most 12 bits stand for strings of at most 4096 pixels, so a byte
// of the file cannot stand for more pixels than this.
constexpr std::uint64_t kGifMaxPixelsPerByte = 4096;

} // namespace vz
