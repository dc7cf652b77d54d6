/*
 * Turns the byte stream of a SANE scan into a 32-bit picture. BeginFrame checks each frame's
 * announced parameters against the program's limits and against earlier frames. Add splits bytes
 * into whole lines, keeping a partial line between calls. AddLine converts each line into pixels:
 * the first frame adds rows, and later colour bands fill their own channel into those rows.
 * EndFrame checks the line count and decides whether the picture is complete.
 */
#include "platform/scanner/ScanFrame.h"

#include "imaging/core/ImageError.h"
#include "platform/scanner/ScannerErrors.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vz {

namespace {

// Drivers may pad their lines; more padding than this is taken as a broken driver,
// so a lying line length never makes us allocate much.
constexpr long long kMaxLinePadding = 1 << 20;

bool IsBand(int format) {
    return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}

// Bit position of the band's channel in a TColor32.
int BandShift(int format) {
    return format == SANE_FRAME_RED ? 16 : format == SANE_FRAME_GREEN ? 8 : 0;
}

// This relies on SANE's red, green and blue frame codes being consecutive, which gives bits 1, 2
// and 4. All three bands together make 7.
int BandBit(int format) {
    return 1 << (format - SANE_FRAME_RED);
}

} // namespace

void TScanPicture::BeginFrame(const TScanParameters& p) {
    if (complete_) throw EScannerError("The scanner sent a frame after the picture was complete");
    const bool band = IsBand(p.Format);
    if (p.Format != SANE_FRAME_GRAY && p.Format != SANE_FRAME_RGB && !band)
        throw EScannerError("The scanner sends its pictures in a form the program cannot read (" +
                            std::to_string(p.Format) + ")");
    if (p.Depth != 1 && p.Depth != 8 && p.Depth != 16)
        throw EScannerError("The scanner sends " + std::to_string(p.Depth) +
                            " bits per sample, which the program cannot read");
    // Only a colour band may follow an earlier frame, and only when the earlier frame was a band
    // too.
    if (frames_ > 0 && (!band || !IsBand(frame_.Format)))
        throw EScannerError("The scanner sent a frame that does not belong to the picture");
    if (band && (bands_ & BandBit(p.Format)))
        throw EScannerError("The scanner sent the same colour band twice");
    if (frames_ > 0 && p.PixelsPerLine != width_)
        throw EScannerError("The colour bands of the scan differ in width");
    if (p.PixelsPerLine < 1 || p.Lines == 0)
        throw EScannerError("The scanner announced an empty picture");
    // An unknown height is checked here as a single line, and again as the picture grows in
    // AddLine.
    CheckImageSize(p.PixelsPerLine, std::max(p.Lines, 1));
    const long long samples = p.Format == SANE_FRAME_RGB ? 3 : 1;
    // Bytes needed per line, rounded up. For example, 100 RGB pixels at 16 bits need
    // (100*3*16+7)/8 = 600 bytes, and 10 lineart pixels need (10+7)/8 = 2 bytes.
    const long long needed = (p.PixelsPerLine * samples * p.Depth + 7) / 8;
    if (p.BytesPerLine < needed || p.BytesPerLine > needed + kMaxLinePadding)
        throw EScannerError("The scanner announced lines of " + std::to_string(p.BytesPerLine) +
                            " bytes for " + std::to_string(p.PixelsPerLine) + " pixels");
    frame_ = p;
    // Only the first frame sets the width and clears the pixels; later bands write into the rows
    // already there.
    if (frames_ == 0) {
        width_ = p.PixelsPerLine;
        height_ = 0;
        pixels_.clear();
    }
    if (band) bands_ |= BandBit(p.Format);
    inFrame_ = true;
    line_ = 0;
    partial_.clear();
    partial_.reserve(std::size_t(p.BytesPerLine));
}

bool TScanPicture::Add(const std::uint8_t* data, std::size_t size) {
    if (!inFrame_) throw EScannerError("The scanner sent data outside a frame");
    const std::size_t lineSize = std::size_t(frame_.BytesPerLine);
    // Later bands stop at the first frame's height. A first frame of unknown height is never full.
    const auto full = [this] {
        const int expected = frames_ == 0 ? frame_.Lines : height_;
        return expected > 0 && line_ >= expected;
    };
    while (size > 0 && !full()) {
        const std::size_t take = std::min(size, lineSize - partial_.size());
        if (partial_.empty() && take == lineSize) {
            AddLine(data); // a whole line in place, no copy
        } else {
            partial_.insert(partial_.end(), data, data + take);
            if (partial_.size() == lineSize) {
                AddLine(partial_.data());
                partial_.clear();
            }
        }
        data += take;
        size -= take;
    }
    // The result is false once the frame is full, and any bytes left over are ignored.
    return !full();
}

void TScanPicture::EndFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    partial_.clear();
    // A frame that ended before one whole line arrived is an error.
    if (line_ == 0) throw EScannerError("The scanner sent no picture data");
    if (frames_ > 0 && line_ < height_)
        throw EScannerError("A colour band of the scan is shorter than the first");
    ++frames_;
    // Three bands make a picture even if the driver forgets to mark the last one.
    complete_ = frame_.LastFrame || bands_ == 7;
}

TBitmap32 TScanPicture::Picture() const {
    // An empty picture is returned when no line has arrived yet.
    if (width_ == 0 || height_ == 0) return {};
    TBitmap32 picture(width_, height_);
    // pixels_ always holds exactly width_ * height_ colours, so it fills the bitmap exactly.
    std::memcpy(picture.Bits(), pixels_.data(), pixels_.size() * sizeof(TColor32));
    return picture;
}

unsigned TScanPicture::Sample(const std::uint8_t* line, std::size_t index) const {
    switch (frame_.Depth) {
    case 1:
        // Lineart packs eight pixels per byte, most significant bit first.
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 8:
        return line[index];
    default: {
        std::uint16_t value = 0;
        std::memcpy(&value, line + 2 * index, 2);
        // Rounds 16 bits to 8 bits. For example, 65535 gives 255 and 32768 gives
        // (8355840+32767)/65535 = 128.
        return (unsigned(value) * 255 + 32767) / 65535;
    }
    }
}

void TScanPicture::AddLine(const std::uint8_t* line) {
    const std::size_t width = std::size_t(width_);
    if (frames_ == 0) {
        // Only the first frame adds lines; a frame of unknown height is held to the
        // program's limits as it grows.
        if (frame_.Lines < 0) CheckImageSize(width_, line_ + 1);
        // New rows start opaque black, so colour bands that come later keep the alpha and the
        // channels they do not set.
        pixels_.resize(pixels_.size() + width, 0xFF000000u);
        ++height_;
    }
    TColor32* row = pixels_.data() + std::size_t(line_) * width;
    if (frame_.Format == SANE_FRAME_GRAY) {
        // In lineart a set bit is black.
        const bool lineart = frame_.Depth == 1;
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned v = lineart ? 255 - Sample(line, x) : Sample(line, x);
            row[x] = Color32(v, v, v);
        }
    } else if (frame_.Format == SANE_FRAME_RGB) {
        for (std::size_t x = 0; x < width; ++x)
            row[x] = Color32(Sample(line, 3 * x), Sample(line, 3 * x + 1), Sample(line, 3 * x + 2));
    } else {
        const int shift = BandShift(frame_.Format);
        // The mask clears only this band's 8 bits, leaving the other channels from earlier bands
        // in place.
        const TColor32 mask = ~(TColor32(0xFF) << shift);
        for (std::size_t x = 0; x < width; ++x)
            row[x] = (row[x] & mask) | (TColor32(Sample(line, x)) << shift);
    }
    ++line_;
}

} // namespace vz
