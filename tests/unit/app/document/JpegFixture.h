#pragma once

// Small JPEG files made in the test: a real libjpeg-coded picture with EXIF, IPTC and
// comment segments spliced in after the start-of-image marker.

#include <cstdint>
#include <string>
#include <vector>

namespace vz::test {

using TBytes = std::vector<unsigned char>;

struct TJpegExtras {
    bool Exif = false;
    bool Iptc = false;
    std::string Comment;       // a comment segment when not empty
    bool EmptyComment = false; // a comment segment without text
};

// A width x height picture of one colour (red, green, blue), quality 90.
TBytes EncodeJpeg(int width, int height, unsigned red, unsigned green, unsigned blue);

// `jpeg` with the segments of `extras` inserted right after its first two bytes, in
// the order EXIF, IPTC, comment.
TBytes WithSegments(const TBytes& jpeg, const TJpegExtras& extras);

void WriteFile(const std::string& path, const TBytes& bytes);
TBytes ReadFileBytes(const std::string& path);

} // namespace vz::test
