#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

namespace vz {

// Blocks from this size on are mapped on their own, 2 MB aligned, with huge pages
// advised: a photo's worth of fresh memory then costs a few dozen page faults
// instead of tens of thousands. Smaller blocks come from the heap.
inline constexpr std::size_t kLargePixelBlockBytes = std::size_t(4) << 20;
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Raw memory for pixel and file buffers; throws std::bad_alloc when there is none.
// FreePixelMemory must be given the size the block was taken with.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* block, std::size_t bytes) noexcept;

// The allocator of every large pixel buffer (bitmaps, pictures, whole files). It
// default-initialises elements: `resize` leaves new elements as the memory gives
// them, for buffers the caller overwrites whole anyway. Code that needs a value
// asks for it (`assign(n, 0)`, `vector(n, value)`).
template <typename T> class TPixelAllocator {
public:
    using value_type = T;

    TPixelAllocator() noexcept = default;
    template <typename U> TPixelAllocator(const TPixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocatePixelMemory(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        FreePixelMemory(block, count * sizeof(T));
    }

    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... TArgs> void construct(U* at, TArgs&&... args) {
        ::new (static_cast<void*>(at)) U(static_cast<TArgs&&>(args)...);
    }

    template <typename U> bool operator==(const TPixelAllocator<U>&) const noexcept { return true; }
};

template <typename T> using TPixelVector = std::vector<T, TPixelAllocator<T>>;

// Bytes in pixel memory that also take, and compare with, plain byte vectors, as
// the codecs and libraries hand them over.
class TPixelBytes : public TPixelVector<std::uint8_t> {
public:
    using TPixelVector<std::uint8_t>::TPixelVector;
    TPixelBytes() = default;
    TPixelBytes(const std::vector<std::uint8_t>& bytes)
        : TPixelVector<std::uint8_t>(bytes.begin(), bytes.end()) {}
    TPixelBytes& operator=(const std::vector<std::uint8_t>& bytes) {
        assign(bytes.begin(), bytes.end());
        return *this;
    }
    TPixelBytes& operator=(std::initializer_list<std::uint8_t> bytes) {
        assign(bytes);
        return *this;
    }
};

// Byte buffers compare by content whichever allocator holds them.
bool operator==(const TPixelBytes& a, const std::vector<std::uint8_t>& b);

} // namespace vz
