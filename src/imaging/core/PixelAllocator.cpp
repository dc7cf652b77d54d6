#include "imaging/core/PixelAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

namespace vz {

namespace {

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

// Maps one huge page more than needed and gives back the unaligned ends, so the
// block starts on a huge-page boundary and every page of it can be a huge one.
void* MapAligned(std::size_t size) {
    const std::size_t mapped = size + kHugePageBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    void* block = reinterpret_cast<void*>(aligned);
    // Where the system keeps huge pages for those who ask, this is the asking; a
    // refusal only costs speed.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

} // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (bytes >= kLargePixelBlockBytes) return MapAligned(MappedSize(bytes));
    return ::operator new(std::max<std::size_t>(bytes, 1));
}

void FreePixelMemory(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes >= kLargePixelBlockBytes)
        ::munmap(block, MappedSize(bytes));
    else
        ::operator delete(block);
}

bool operator==(const TPixelBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace vz
