/*
 * Checks the pixel allocator through /proc/self/smaps and mincore. Blocks of at least
 * kLargePixelBlockBytes start on a huge-page boundary and get huge-page advice, and go back to the
 * system when freed. Growing a buffer leaves new bytes unwritten. Uninitialised bitmaps and
 * pictures leave most pages unmapped in memory, while filled ones touch every page. Copy-on-write
 * and equality still work with these buffers.
 */
#include "imaging/core/PixelAllocator.h"

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace vz {
namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// The VmFlags line of the mapping of /proc/self/smaps that holds `address`;
// empty when no mapping holds it.
std::string VmFlagsAt(const void* address) {
    // A mapping's header line begins with "start-end" in hex and has its first colon, in the
    // device field, after a space. Field lines such as "Size:" have the colon first. Each header
    // line sets whether the mapping holds `at`, and the next VmFlags line inside it is the answer.
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t first = 0, last = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> first >> dash >> last && dash == '-' &&
            line.find(':') > line.find(' ')) {
            inside = at >= first && at < last;
            continue;
        }
        // rfind with position 0 tests only whether the line starts with "VmFlags:".
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool AdvisedHugePages(const void* address) {
    // The hg flag marks a mapping given huge-page advice.
    return VmFlagsAt(address).find(" hg") != std::string::npos;
}

// A kernel built without transparent huge pages takes no advice about them.
bool KernelHasHugePages() {
    return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

// Resident pages of [block, block + bytes), by mincore.
std::size_t ResidentBytes(const void* block, std::size_t bytes) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // mincore needs a page-aligned start. With 4096-byte pages, a block at 0x1010 of 8192 bytes
    // gives start 0x1000, a length of 8208 and three pages.
    const auto start = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block) + bytes - start;
    std::vector<unsigned char> pages((length + page - 1) / page);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(start), length, pages.data()), 0);
    std::size_t resident = 0;
    for (unsigned char p : pages)
        resident += (p & 1) ? page : 0;
    return resident;
}

// One byte below kLargePixelBlockBytes is still small. A large block must be aligned to
// kHugePageBytes, and when the kernel has huge pages, the mappings holding its first and last
// bytes must both carry the advice.
TEST(PixelAllocator, LargeBlocksAreHugePageAlignedAndAdvisedSmallOnesAreNot) {
    struct TCase {
        std::size_t Bytes;
        bool Large;
    };
    const TCase cases[] = {
        {1, false},
        {64 * 1024, false},
        {kLargePixelBlockBytes - 1, false},
        {kLargePixelBlockBytes, true},
        {3 * kLargePixelBlockBytes + 12345, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TPixelBytes bytes;
        bytes.resize(c.Bytes);
        const void* block = bytes.data();
        const bool aligned = reinterpret_cast<std::uintptr_t>(block) % kHugePageBytes == 0;
        if (c.Large) {
            EXPECT_TRUE(aligned);
            if (KernelHasHugePages()) {
                EXPECT_TRUE(AdvisedHugePages(block)) << VmFlagsAt(block);
                EXPECT_TRUE(AdvisedHugePages(bytes.data() + c.Bytes - 1));
            }
        } else {
            EXPECT_FALSE(AdvisedHugePages(block)) << VmFlagsAt(block);
        }
        // Every byte of the block is the caller's.
        bytes.assign(c.Bytes, 0x5A);
        EXPECT_EQ(bytes.front(), 0x5A);
        EXPECT_EQ(bytes.back(), 0x5A);
    }
}

// After the vector is destroyed no mapping holds the address, so the large block was unmapped
// rather than kept for reuse.
TEST(PixelAllocator, FreedLargeBlocksGoBackToTheSystem) {
    const void* block = nullptr;
    {
        TPixelVector<TColor32> pixels(kLargePixelBlockBytes, 0xFF000000u);
        block = pixels.data();
        ASSERT_FALSE(VmFlagsAt(block).empty());
    }
    EXPECT_TRUE(VmFlagsAt(block).empty()) << "still mapped: " << VmFlagsAt(block);
}

TEST(PixelAllocator, GrowingLeavesNewElementsUnwrittenWhileFillingStillFills) {
    // Within the capacity nothing moves, so what the new elements hold shows whether
    // growing wrote them.
    TPixelBytes bytes(1000, 0xAB);
    // Shrinking and growing back within the capacity leaves the old 0xAB bytes, which shows resize
    // did not write them.
    bytes.resize(10);
    bytes.resize(1000);
    EXPECT_EQ(bytes[999], 0xAB) << "resize cleared the memory";
    bytes.resize(10);
    // An explicit value, or assign, still writes every element.
    bytes.resize(1000, 0);
    EXPECT_EQ(bytes[999], 0);
    bytes.assign(1000, 7);
    EXPECT_EQ(bytes[500], 7);
}

TEST(PixelAllocator, UninitialisedBitmapsAndPicturesTouchNoMemoryFilledOnesFillEvery) {
    // 2048 x 2048 x 4 bytes is 16,777,216 bytes.
    constexpr int kWidth = 2048, kHeight = 2048; // 16 MB
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;

    TBitmap32 fresh;
    fresh.SetSizeUninitialised(kWidth, kHeight);
    ASSERT_EQ(fresh.Width(), kWidth);
    ASSERT_EQ(fresh.Height(), kHeight);
    const TBitmap32& freshView = fresh;
    // Under one eighth of the buffer, about 2 MB, may be resident, so setting the size must not
    // touch the pixels.
    EXPECT_LT(ResidentBytes(freshView.Bits(), bytes), bytes / 8);

    TPicture picture;
    picture.SetSizeUninitialised(TPixelFormat::Bit32, kWidth, kHeight);
    ASSERT_EQ(picture.Data.size(), bytes);
    EXPECT_LT(ResidentBytes(picture.Data.data(), bytes), bytes / 8);

    for (const TColor32 fill : {0u, 0x80FF00FFu}) {
        SCOPED_TRACE(fill);
        const TBitmap32 filled(kWidth, kHeight, fill);
        // Filling, even with 0, touches every page, so the whole buffer is resident.
        EXPECT_GE(ResidentBytes(filled.Bits(), bytes), bytes);
        bool all = true;
        // Every 97th row is checked across its full width, and then the last pixel, to keep the
        // loop short.
        for (int y = 0; y < kHeight && all; y += 97)
            for (int x = 0; x < kWidth; ++x)
                all = all && filled.Pixel(x, y) == fill;
        EXPECT_TRUE(all);
        EXPECT_EQ(filled.Pixel(kWidth - 1, kHeight - 1), fill);
    }
    TPicture zeroed;
    // SetSize zeroes its 1000 x 3000 x 3 = 9,000,000 bytes, so all of them are resident and the
    // last byte reads 0.
    zeroed.SetSize(TPixelFormat::Bit24, 1000, 3000);
    EXPECT_EQ(zeroed.Data[zeroed.Data.size() - 1], 0);
    EXPECT_GE(ResidentBytes(zeroed.Data.data(), zeroed.Data.size()), zeroed.Data.size());
}

TEST(PixelAllocator, CopyOnWriteOfLargeBitmapsStillDetaches) {
    constexpr int kWidth = 1500, kHeight = 1000; // above the large-block size
    TBitmap32 a(kWidth, kHeight, 0xFF102030);
    TBitmap32 b = a;
    ASSERT_TRUE(a.SharesPixelsWith(b));
    b.SetPixel(kWidth - 1, kHeight - 1, 0x01020304);
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.Pixel(kWidth - 1, kHeight - 1), 0xFF102030u);
    EXPECT_EQ(b.Pixel(kWidth - 1, kHeight - 1), 0x01020304u);
    // Detaching copied the whole buffer, not only the pixel that was written.
    EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u); // the copy took every pixel

    // A fresh size for one copy leaves the other as it was.
    TBitmap32 c = a;
    c.SetSizeUninitialised(kWidth, kHeight);
    EXPECT_FALSE(c.SharesPixelsWith(a));
    EXPECT_EQ(a.Pixel(kWidth / 2, kHeight / 2), 0xFF102030u);
    // A zero width gives an empty bitmap here too.
    c.SetSizeUninitialised(0, 5);
    EXPECT_TRUE(c.Empty());
}

// Equality is checked with the TPixelBytes on either side: equal only for the same length and the
// same bytes.
TEST(PixelAllocator, ByteBuffersCompareWithPlainVectorsByContent) {
    const TPixelBytes bytes{1, 2, 3};
    EXPECT_TRUE(bytes == (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(bytes == (std::vector<std::uint8_t>{1, 2}));
    EXPECT_FALSE(bytes == (std::vector<std::uint8_t>{1, 2, 4}));
    EXPECT_TRUE((std::vector<std::uint8_t>{1, 2, 3}) == bytes);
}

} // namespace
} // namespace vz
