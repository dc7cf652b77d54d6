#pragma once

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

} // namespace vz::test
