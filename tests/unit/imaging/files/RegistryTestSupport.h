#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "support/BitmapCompare.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vz::test {

using TByteVector = TBytes;

// A 24- or 32-bit picture whose neighbouring pixels differ in every channel, so a
// swapped channel, a flipped row or a shifted column shows; 32-bit pictures get
// alpha values across the whole range, 0 and 255 included.
TPicture PatternPicture(int width, int height, TPixelFormat format);

// Runs `load` in a child process whose address space may grow by at most
// `headroom` bytes, and returns what it raised: the EImageError message, or
// "<out of memory>", "<no error>", "<other: ...>" or "<crashed>". A reader that
// allocates what the file cannot justify shows up as "<out of memory>".
std::string RejectionWithinMemory(const std::function<void()>& load,
                                  std::size_t headroom = std::size_t(64) << 20);

// A left half of one colour and a right half of another, to see orientation.
TBitmap32 TwoHalves(int w, int h, TColor32 left, TColor32 right);

// The profiles a CMYK file is read with, and what each must do to its colours.
struct TCmykProfileCase {
    const char* Name;
    std::vector<std::uint8_t> Profile;
    bool SwapsRedAndBlue; // the ink formula's colours with red and blue exchanged
    bool KeepsProfile;    // no CMYK profile: the formula, and the picture keeps it
};
std::vector<TCmykProfileCase> CmykProfileCases();

// Expects `read` to hold the colours of `formula` (the same file read with the ink
// formula), red and blue exchanged when `swapsRedAndBlue`, opaque: a few levels off on
// average and 16 at most, as the test profile's table is coarse.
void ExpectInkColours(const TBitmap32& read, const TBitmap32& formula, bool swapsRedAndBlue);

} // namespace vz::test
