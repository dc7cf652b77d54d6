#pragma once

#include "imaging/core/Bitmap32.h"

#include <memory>
#include <string>

namespace vz {

// One picture of an animation as it is to be shown: the whole canvas with every
// earlier frame composed under it, and how long it stays.
struct TAnimationFrame {
    TBitmap32 Picture;
    int Index = 0;   // 0 for the first frame
    int DelayMs = 0; // never below kMinFrameDelayMs
};

// Frames shown faster than this would only burn the processor.
constexpr int kMinFrameDelayMs = 10;

// Playing holds a few canvases at once (the decoder's, the frame shown, the next
// one): larger animations are refused, their first frame stays a still picture.
constexpr long long kMaxAnimationPixels = 32'000'000;

// Raises EImageError("Image too large") for a canvas above kMaxAnimationPixels, and
// what CheckImageSize raises.
void CheckAnimationSize(long long width, long long height);

// Decodes an animated picture one frame at a time, so that only the canvas (and
// what its disposal rules keep) is held, never the whole sequence. A decoder is
// used by one thread at a time; opening and NextFrame raise EImageError for
// damaged files.
class TAnimationDecoder {
public:
    virtual ~TAnimationDecoder() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // How often the whole sequence is played; 0 for ever.
    virtual int PlayCount() const = 0;
    // The next frame; after the last one the first one again.
    virtual TAnimationFrame NextFrame() = 0;
};

// The decoder for a file whose extension names an animated format (GIF, WebP), or
// none for any other extension. EImageError when the file cannot be read or is
// damaged before the end of its first frame.
std::unique_ptr<TAnimationDecoder> OpenAnimation(const std::string& fileName);

} // namespace vz
