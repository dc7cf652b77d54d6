#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vz {

// What the scanner tells about the frame it is about to send.
struct TScanParameters {
    int Format = 0; // SANE_FRAME_GRAY, _RGB, _RED, _GREEN or _BLUE
    bool LastFrame = true;
    int BytesPerLine = 0;
    int PixelsPerLine = 0;
    int Lines = 0; // below 0: not known before the end of the frame
    int Depth = 0; // bits per sample: 1, 8 or 16
};

// Builds one opaque picture from the frames of a scan: a grey or an RGB frame, or a
// red, a green and a blue frame one after the other. Bytes may arrive split
// anywhere. Grey lineart has 1 for black; 16-bit samples are in the machine's byte
// order and are rounded to 8 bits. Memory grows with the lines that really arrive,
// and never beyond the program's picture limits (vz::CheckImageSize), also when the
// number of lines is not known in advance. Every frame the program cannot take is an
// EScannerError naming the problem.
class TScanPicture {
public:
    void BeginFrame(const TScanParameters& parameters);
    // Takes the next bytes of the frame. False once the frame holds all its announced
    // lines; bytes beyond them are not used.
    bool Add(const std::uint8_t* data, std::size_t size);
    // Ends the frame; a partial last line is dropped. A frame without a whole line, or
    // a colour band shorter than the first, is an error.
    void EndFrame();
    // The frame just ended completes the picture.
    bool Complete() const { return complete_; }
    // Whole lines received in the current frame.
    int Lines() const { return line_; }
    // The picture so far: as many lines as the first frame brought.
    TBitmap32 Picture() const;

private:
    void AddLine(const std::uint8_t* line);
    unsigned Sample(const std::uint8_t* line, std::size_t index) const;

    TScanParameters frame_;
    bool inFrame_ = false;
    bool complete_ = false;
    int frames_ = 0;
    int bands_ = 0; // colour bands received so far, bit per band
    int width_ = 0;
    int height_ = 0; // lines of the first frame
    int line_ = 0;   // whole lines of the current frame
    std::vector<TColor32> pixels_;
    std::vector<std::uint8_t> partial_; // the current line while it is incomplete
};

} // namespace vz
