#pragma once

#include "imaging/files/AnimationDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vz {

class TGifStream;

// The frames of an animated GIF, composed as the file's graphic control blocks say:
// a frame's transparent colour leaves the canvas below it, and before the next frame
// its area is kept (disposal 0 and 1), cleared to transparent (2) or put back as it
// was before the frame (3). The canvas is the logical screen, enlarged to hold the
// first image as the still reader does; it starts transparent, and parts of later
// frames outside it are cut off. Delays are the file's hundredths of a second.
//
// The looping extension ("NETSCAPE2.0" or "ANIMEXTS1.0") counts repetitions after
// the first showing, 0 meaning for ever; without it the sequence plays once.
//
// Opening walks the whole file without decoding pixels to count the frames; a file
// damaged after its first frame keeps the frames before the damage.
class TGifAnimation final : public TAnimationDecoder {
public:
    explicit TGifAnimation(std::vector<std::uint8_t> bytes);
    ~TGifAnimation() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int FrameCount() const override { return frameCount_; }
    int PlayCount() const override { return playCount_; }
    TAnimationFrame NextFrame() override;

    // More frames than this are not played (the rest of the file is ignored).
    static constexpr int kMaxFrames = 100'000;

private:
    struct TArea {
        int Left = 0, Top = 0, Width = 0, Height = 0;
    };
    // What the graphic control block before an image says about it.
    struct TControl {
        int Disposal = 0;
        int DelayMs = kMinFrameDelayMs;
        int Transparent = -1;
    };

    void Scan();
    void Restart();
    TControl ReadUpToImage();
    void Dispose();
    void DrawImage(int transparent);

    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<TGifStream> stream_;
    int width_ = 0, height_ = 0;
    int frameCount_ = 0;
    int playCount_ = 1;
    int next_ = 0;
    TBitmap32 canvas_;
    TBitmap32 saved_; // the canvas before the last frame, for disposal 3
    TArea lastArea_;
    int lastDisposal_ = 0;
};

} // namespace vz
