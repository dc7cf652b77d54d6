/*
 * Decodes animated or still WebP through libwebp's animation decoder, which reads the bytes the
 * object owns in place. The constructor checks the header and canvas size before the decoder
 * exists. It then refuses a file with no frames or whose composed canvas differs from the
 * bitstream's size. NextFrame hands out frames in order, converting BGRA bytes to colours, and
 * after the last frame it rewinds to frame 0.
 */
#include "imaging/files/WebpAnimation.h"

#include "imaging/core/ImageError.h"

#include <algorithm>

#include <webp/decode.h>
#include <webp/demux.h>

namespace vz {

namespace {

[[noreturn]] void Fail(const std::string& problem) {
    throw EImageError("Invalid WebP file: " + problem);
}

} // namespace

TWebpAnimation::TWebpAnimation(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    if (bytes_.empty()) Fail("the file is empty");
    // The canvas size is checked before the decoder allocates its canvases.
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes_.data(), bytes_.size(), &features) != VP8_STATUS_OK)
        Fail("unreadable header");
    CheckAnimationSize(features.width, features.height);

    WebPAnimDecoderOptions options{};
    if (!WebPAnimDecoderOptionsInit(&options)) Fail("the library does not match its headers");
    // BGRA rather than premultiplied bgrA keeps alpha straight.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes_.data(), bytes_.size()};
    decoder_ = WebPAnimDecoderNew(&data, &options);
    if (!decoder_) Fail("damaged or truncated data");
    WebPAnimInfo info{};
    // The destructor does not run when the constructor throws, so the decoder is freed here before
    // failing.
    if (!WebPAnimDecoderGetInfo(decoder_, &info)) {
        WebPAnimDecoderDelete(decoder_);
        Fail("damaged or truncated data");
    }
    width_ = int(info.canvas_width);
    height_ = int(info.canvas_height);
    frameCount_ = int(info.frame_count);
    // A loop count of 0 (for ever) stays 0; larger counts are capped at 65535.
    playCount_ = int(std::min<std::uint32_t>(info.loop_count, 65535));
    if (frameCount_ < 1 || width_ != features.width || height_ != features.height) {
        WebPAnimDecoderDelete(decoder_);
        Fail("damaged or truncated data");
    }
}

TWebpAnimation::~TWebpAnimation() {
    WebPAnimDecoderDelete(decoder_);
}

TAnimationFrame TWebpAnimation::NextFrame() {
    if (!WebPAnimDecoderHasMoreFrames(decoder_)) {
        WebPAnimDecoderReset(decoder_);
        next_ = 0;
        lastTimestamp_ = 0;
    }
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_, &pixels, &timestamp)) {
        // The decoder cannot go on from a broken frame; the next call starts over.
        WebPAnimDecoderReset(decoder_);
        next_ = 0;
        lastTimestamp_ = 0;
        Fail("damaged frame data");
    }
    TBitmap32 picture(width_, height_);
    const std::uint8_t* in = pixels;
    TColor32* out = picture.Bits();
    for (std::size_t i = 0, n = std::size_t(width_) * std::size_t(height_); i < n; ++i, in += 4)
        out[i] = Color32(in[2], in[1], in[0], in[3]);
    // Timestamps are the end times of the frames.
    const int delay = std::max(timestamp - lastTimestamp_, kMinFrameDelayMs);
    // The next frame's delay is measured from this frame's end: frames ending at 100 and 250 ms
    // get delays of 100 and 150, each raised to at least kMinFrameDelayMs.
    lastTimestamp_ = timestamp;
    return {picture, next_++, delay};
}

} // namespace vz
