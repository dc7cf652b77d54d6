#include "imaging/files/PictureMemory.h"

#include <malloc.h>

namespace vz {

namespace {

// Blocks up to this size come from the heap rather than from their own mapping.
constexpr int kLargestHeapBlock = 512 << 20;
// Free memory at the top of the heap up to this amount is kept for reuse.
constexpr int kKeptFreeMemory = 256 << 20;

} // namespace

void KeepPictureMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
}

} // namespace vz
