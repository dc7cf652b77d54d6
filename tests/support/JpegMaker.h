#pragma once

// JPEG files made with libjpeg itself, so that the program's readers are tested
// against files our own writer did not make: any size, quality, grey, colour or
// CMYK samples, extra markers, and EXIF, IPTC and comment segments.

#include "support/Bytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vz::test {

// The colour space of the samples handed to libjpeg; the value is the number of
// components per pixel.
enum class TJpegColours { Grey = 1, Rgb = 3, Cmyk = 4 };

// The sample of component `component` at (x, y).
using TJpegSample = std::function<std::uint8_t(int x, int y, int component)>;

// A gradient that differs from pixel to pixel, the same in every component.
std::uint8_t GradientSample(int x, int y, int component);
// Every pixel the same: `pixel` holds one sample per component.
TJpegSample SolidSample(std::vector<std::uint8_t> pixel);

// Makes a JPEG file with libjpeg (baseline, one row at a time): unless told
// otherwise a 16 x 8 grey gradient at libjpeg's default quality.
class TJpegMaker {
public:
    TJpegMaker& Size(int width, int height);
    TJpegMaker& Colours(TJpegColours colours);
    TJpegMaker& Quality(int quality);
    TJpegMaker& Sample(TJpegSample sample);
    // A marker libjpeg writes after its JFIF header, in the order they are added.
    TJpegMaker& Marker(int code, std::string payload);
    // A colour profile in APP2 segments ("ICC_PROFILE", sequence number, count), split
    // into parts of at most `part` bytes as large profiles are.
    TJpegMaker& IccProfile(const std::vector<std::uint8_t>& profile, std::size_t part = 65519);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TBytes Make() const;

private:
    int width_ = 16;
    int height_ = 8;
    TJpegColours colours_ = TJpegColours::Grey;
    int quality_ = 75; // libjpeg's own default
    TJpegSample sample_ = GradientSample;
    std::vector<std::pair<int, std::string>> markers_;
};

// Segments spliced in right after the start-of-image marker, ahead of the JFIF
// header, in the order EXIF, IPTC, comment.
struct TJpegExtras {
    bool Exif = false;         // an EXIF block with one resolution entry
    bool Iptc = false;         // a Photoshop block holding the IPTC caption "Caption"
    std::string Comment;       // a comment segment when not empty
    bool EmptyComment = false; // a comment segment without text
};
TBytes WithSegments(const TBytes& jpeg, const TJpegExtras& extras);

// The payload of an APP1 EXIF segment holding only the orientation tag, as a camera
// turned on its side writes it.
std::string ExifOrientation(int orientation);

// The samples libjpeg decodes from the file, row by row, as many components per
// pixel as the file has.
TBytes DecodeJpegSamples(const TBytes& jpeg);

} // namespace vz::test
