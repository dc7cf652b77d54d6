#pragma once

#include "imaging/files/AnimationDecoder.h"

#include <cstdint>
#include <vector>

struct WebPAnimDecoder;

namespace vz {

// The frames of an animated WebP file, composed by libwebp's animation decoder
// (blending and disposal as the file says), with straight alpha. The loop count of
// the file is the number of plays, 0 for ever. A still WebP is an animation of one
// frame. A damaged or truncated file is refused when it is opened.
class TWebpAnimation final : public TAnimationDecoder {
public:
    explicit TWebpAnimation(std::vector<std::uint8_t> bytes);
    ~TWebpAnimation() override;
    TWebpAnimation(const TWebpAnimation&) = delete;
    TWebpAnimation& operator=(const TWebpAnimation&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int FrameCount() const override { return frameCount_; }
    int PlayCount() const override { return playCount_; }
    TAnimationFrame NextFrame() override;

private:
    std::vector<std::uint8_t> bytes_; // the decoder reads them in place
    WebPAnimDecoder* decoder_ = nullptr;
    int width_ = 0, height_ = 0;
    int frameCount_ = 0;
    int playCount_ = 0;
    int next_ = 0;
    int lastTimestamp_ = 0;
};

} // namespace vz
