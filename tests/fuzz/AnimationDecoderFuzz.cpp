// libFuzzer entry for the frame decoders of animated pictures: the first byte picks
// GIF (even) or WebP (odd), the rest is the file. Every frame is decoded, and the
// first one once more after wrapping round. A refusal with EImageError is the
// expected outcome of damaged input; a crash, a sanitizer report, another
// exception, a hang or a huge allocation is a fault.

#include "imaging/core/ImageError.h"
#include "imaging/files/GifAnimation.h"
#include "imaging/files/WebpAnimation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Enough frames to pass every disposal and blending path; more only cost time.
constexpr int kMaxFramesDecoded = 64;

std::unique_ptr<vz::TAnimationDecoder> Open(std::uint8_t kind, std::vector<std::uint8_t> bytes) {
    if (kind % 2 == 0) return std::make_unique<vz::TGifAnimation>(std::move(bytes));
    return std::make_unique<vz::TWebpAnimation>(std::move(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    try {
        const auto decoder = Open(data[0], std::vector<std::uint8_t>(data + 1, data + size));
        const int frames = std::min(decoder->FrameCount(), kMaxFramesDecoded) + 1;
        for (int i = 0; i < frames; ++i) {
            const vz::TAnimationFrame frame = decoder->NextFrame();
            // Touches the last pixel: a frame smaller than the canvas shows here.
            if (frame.Picture.Width() != decoder->Width() ||
                frame.Picture.Height() != decoder->Height() || frame.DelayMs < vz::kMinFrameDelayMs)
                __builtin_trap();
            (void)frame.Picture.Pixel(decoder->Width() - 1, decoder->Height() - 1);
        }
    } catch (const vz::EImageError&) {
    }
    return 0;
}
