#pragma once

#include "imaging/core/Picture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vz::test {

using TByteVector = std::vector<std::uint8_t>;

// A fresh empty folder under the test home, removed with everything in it.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A 24- or 32-bit picture whose neighbouring pixels differ in every channel, so a
// swapped channel, a flipped row or a shifted column shows; 32-bit pictures get
// alpha values across the whole range, 0 and 255 included.
TPicture PatternPicture(int width, int height, TPixelFormat format);

// The pixels of a picture as 0xAARRGGBB, row by row (opaque unless 32-bit).
std::vector<std::uint32_t> ArgbOf(const TPicture& picture);

TByteVector LoadFile(const std::string& fileName);
void SaveFile(const std::string& fileName, const TByteVector& bytes);

// Largest difference of any channel (alpha included) between two pictures of the
// same size.
int MaxChannelDifference(const TPicture& a, const TPicture& b);

// Runs `load` in a child process whose address space may grow by at most
// `headroom` bytes, and returns what it raised: the EImageError message, or
// "<out of memory>", "<no error>", "<other: ...>" or "<crashed>". A reader that
// allocates what the file cannot justify shows up as "<out of memory>".
std::string RejectionWithinMemory(const std::function<void()>& load,
                                  std::size_t headroom = std::size_t(64) << 20);

} // namespace vz::test
