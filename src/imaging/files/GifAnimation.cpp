/*
 * Plays an animated GIF frame by frame over bytes held in memory. The constructor checks the
 * signature and runs Scan. Scan walks the whole file once with a throwaway stream and no pixel
 * decoding, and fixes the frame count, the canvas size and the play count. NextFrame then decodes
 * on a second, long-lived stream. Before each image it applies the previous frame's disposal, and
 * after it records that frame's area and disposal for the next call. The canvas, the saved canvas,
 * the last area and disposal and the frame index are the state these calls share. The stream
 * starts over after the last frame or after any error.
 */
#include "imaging/files/GifAnimation.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/GifStream.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

// Disposal codes from the graphic control block; 0 and 1 need no action.
constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;

// Reads the compressed blocks one after another without decoding them, so the stream reaches the
// next record.
void SkipImageData(const TGifStream& gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif.Get(), &codeSize, &block) == GIF_ERROR) gif.FailLast();
    while (block) {
        if (DGifGetCodeNext(gif.Get(), &block) == GIF_ERROR) gif.FailLast();
    }
}

bool IsLoopingBlock(int code, const GifByteType* block) {
    // The first sub-block must be 11 bytes long: the 8-letter identifier and the 3-byte
    // authentication code that are compared below.
    if (code != APPLICATION_EXT_FUNC_CODE || !block || block[0] != 11) return false;
    return std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
           std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
}

// Reads one extension record; a looping block sets `loops` to its count.
void ReadExtension(const TGifStream& gif, int& loops) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.Get(), &code, &block) == GIF_ERROR) gif.FailLast();
    bool looping = IsLoopingBlock(code, block);
    while (block) {
        if (DGifGetExtensionNext(gif.Get(), &block) == GIF_ERROR) gif.FailLast();
        // A data sub-block of at least 3 bytes whose first byte is 1 holds a little-endian count.
        // For example, bytes 03 01 05 00 give loops = 5. Only the first such sub-block is taken.
        if (looping && block && block[0] >= 3 && block[1] == 1) {
            loops = block[2] | (block[3] << 8);
            looping = false;
        }
    }
}

// The file must be long enough to fill an area of that size, so that a few bytes
// cannot ask for a huge canvas or frame.
void CheckImageData(int width, int height, std::size_t fileSize) {
    // For example, a 100-byte file allows at most 409,600 pixels, so a 1000 x 1000 size is
    // refused.
    if (std::uint64_t(width) * std::uint64_t(height) > kGifMaxPixelsPerByte * fileSize)
        FailGif("the data is too short for a " + std::to_string(width) + " x " +
                std::to_string(height) + " image");
}

void CheckImageData(const GifImageDesc& image, std::size_t fileSize) {
    if (image.Width <= 0 || image.Height <= 0) FailGif("invalid image size");
    CheckImageData(image.Width, image.Height, fileSize);
}

} // namespace

TGifAnimation::TGifAnimation(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    CheckGifSignature(bytes_);
    Scan();
}

TGifAnimation::~TGifAnimation() = default;

void TGifAnimation::Scan() {
    TGifStream gif(bytes_);
    // After the scan, -1 becomes one showing, 0 stays 0 (for ever), and n becomes n + 1 showings:
    // with loops = 2 the sequence plays 3 times.
    int loops = -1; // no looping block
    try {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif.Get(), &type) == GIF_ERROR) gif.FailLast();
            if (type == TERMINATE_RECORD_TYPE) break;
            if (type == EXTENSION_RECORD_TYPE) {
                ReadExtension(gif, loops);
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE) FailGif("unknown record");
            if (DGifGetImageDesc(gif.Get()) == GIF_ERROR) gif.FailLast();
            const GifImageDesc& image = gif->Image;
            CheckImageData(image, bytes_.size());
            // Only the first image sizes the canvas; DrawImage clips later images to it.
            if (frameCount_ == 0) {
                width_ = std::max(gif->SWidth, image.Left + image.Width);
                height_ = std::max(gif->SHeight, image.Top + image.Height);
                CheckAnimationSize(width_, height_);
                CheckImageData(width_, height_, bytes_.size());
            }
            SkipImageData(gif);
            // A frame is counted only after its data has been skipped whole, so a frame that is
            // damaged partway is not counted.
            if (++frameCount_ == kMaxFrames) break;
        }
    } catch (const EImageError&) {
        // A damaged tail cuts the animation short; without a whole first frame
        // there is nothing to show.
        if (frameCount_ == 0) throw;
    }
    if (frameCount_ == 0) FailGif("the file holds no image");
    // Maps the file's repeat count to total showings as described at the start of Scan.
    playCount_ = loops < 0 ? 1 : loops == 0 ? 0 : loops + 1;
}

void TGifAnimation::Restart() {
    // Each pass opens a fresh stream at the start of the bytes and a fully transparent canvas;
    // saved_ and lastDisposal_ are cleared so nothing from the last pass is disposed.
    stream_ = std::make_unique<TGifStream>(bytes_);
    canvas_ = TBitmap32(width_, height_, 0);
    saved_ = TBitmap32();
    lastDisposal_ = 0;
    next_ = 0;
}

TAnimationFrame TGifAnimation::NextFrame() {
    // Wraps back to the first frame once all frames counted by Scan have been returned, or when an
    // earlier error dropped the stream.
    if (!stream_ || next_ >= frameCount_) Restart();
    try {
        Dispose();
        const TControl control = ReadUpToImage();
        if (DGifGetImageDesc(stream_->Get()) == GIF_ERROR) stream_->FailLast();
        const GifImageDesc& image = (*stream_)->Image;
        CheckImageData(image, bytes_.size());
        // The canvas is saved before this frame is drawn, so the next call's Dispose can put it
        // back.
        if (control.Disposal == kDisposePrevious) saved_ = canvas_;
        DrawImage(control.Transparent);
        lastArea_ = {image.Left, image.Top, image.Width, image.Height};
        lastDisposal_ = control.Disposal;
        // next_ counts frames within the current pass and drives the wrap check at the top.
        return {canvas_, next_++, control.DelayMs};
    } catch (const EImageError&) {
        // The stream stands somewhere inside the frame; the next call starts over.
        stream_.reset();
        throw;
    }
}

// Skips extensions up to the next image descriptor. The last graphic control block before it wins,
// and an image without one gets the defaults of TControl. A terminator here means the stream holds
// fewer images than Scan counted.
TGifAnimation::TControl TGifAnimation::ReadUpToImage() {
    TControl control;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(stream_->Get(), &type) == GIF_ERROR) stream_->FailLast();
        if (type == IMAGE_DESC_RECORD_TYPE) return control;
        if (type != EXTENSION_RECORD_TYPE) FailGif("the file ends before its last image");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(stream_->Get(), &code, &block) == GIF_ERROR) stream_->FailLast();
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock gcb{};
            DGifExtensionToGCB(block[0], block + 1, &gcb);
            control.Disposal = gcb.DisposalMode;
            // The file gives hundredths of a second. A delay of 7 becomes 70 ms, and 0 is raised
            // to kMinFrameDelayMs.
            control.DelayMs = std::max(gcb.DelayTime * 10, kMinFrameDelayMs);
            control.Transparent = gcb.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(stream_->Get(), &block) == GIF_ERROR) stream_->FailLast();
        }
    }
}

// Applies the previous frame's disposal once and then forgets it. Disposal 2 clears that frame's
// area, clipped to the canvas, to transparent. Disposal 3 restores the canvas saved before that
// frame.
void TGifAnimation::Dispose() {
    if (lastDisposal_ == kDisposeBackground) {
        const int x0 = std::min(lastArea_.Left, width_);
        const int x1 = std::min(lastArea_.Left + lastArea_.Width, width_);
        const int y1 = std::min(lastArea_.Top + lastArea_.Height, height_);
        for (int y = lastArea_.Top; y < y1; ++y)
            std::fill(canvas_.ScanLine(y) + x0, canvas_.ScanLine(y) + x1, TColor32(0));
    } else if (lastDisposal_ == kDisposePrevious && !saved_.Empty()) {
        canvas_ = saved_;
    }
    saved_ = TBitmap32();
    lastDisposal_ = 0;
}

// Composes the current image onto the canvas. It uses the image's local colour table, or the
// global one when the image has none. Columns and rows outside the canvas are dropped.
void TGifAnimation::DrawImage(int transparent) {
    const GifImageDesc& image = (*stream_)->Image;
    const std::vector<TColor32> palette =
        GifPalette(image.ColorMap ? image.ColorMap : (*stream_)->SColorMap);
    const int x0 = std::min(image.Left, width_);
    const int x1 = std::min(image.Left + image.Width, width_);
    std::vector<GifPixelType> line(std::size_t(image.Width));
    for (int y : GifRowOrder(image.Height, image.Interlace)) {
        // Every stored row is read even when it falls below the canvas, so that the stream stays
        // in step.
        if (DGifGetLine(stream_->Get(), line.data(), image.Width) == GIF_ERROR) stream_->FailLast();
        const int row = image.Top + y;
        if (row >= height_) continue;
        TColor32* out = canvas_.ScanLine(row);
        for (int x = x0; x < x1; ++x) {
            const int index = line[std::size_t(x - image.Left)];
            // With no transparent colour the index is -1, which no pixel index equals, so every
            // pixel is drawn.
            if (index != transparent) out[x] = palette[std::size_t(index)];
        }
    }
}

} // namespace vz
