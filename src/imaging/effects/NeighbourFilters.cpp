/*
 * Three in-place effects on 32-bit bitmaps. EmbossClassic mixes each pixel with a diagonal
 * neighbour in the next row. Mosaic fills square blocks with the colour of their top-left pixel.
 * SplitBlur averages four neighbours at amount distance, with the index helpers below handling the
 * edges.
 */
#include "imaging/effects/NeighbourFilters.h"

#include "imaging/effects/ParallelRows.h"

#include <algorithm>

namespace vz {

namespace {

// The far neighbour of SplitBlur: i + amount when inside, else count - i, which
// only at i = 0 reaches count and then becomes count - 1.
inline int FarIndex(int i, int amount, int count) {
    if (i + amount < count) return i + amount;
    const int mirrored = count - i;
    // For example count 10, amount 3, i = 8 gives 2; amount 10 and i = 0 gives 9.
    return mirrored == count ? count - 1 : mirrored;
}

inline int NearIndex(int i, int amount) {
    // Indices closer than amount to the start keep their own position.
    return i - amount >= 0 ? i - amount : i;
}

} // namespace

void EmbossClassic(TBitmap32& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    if (height < 2 || width < 4) return;
    TColor32* bits = bitmap.Bits();
    // The last row and the last three columns are left unchanged.
    for (int y = 0; y + 1 < height; ++y) {
        TColor32* row = bits + static_cast<std::size_t>(y) * width;
        const TColor32* next = row + width; // not yet rewritten
        for (int x = 0; x + 3 < width; ++x) {
            const TColor32 p = row[x];
            // Each channel becomes (pixel + 255 - neighbour) / 2, always within 0 to 255: red 200
            // over a neighbour of 100 gives 177.
            const unsigned r = (RedOf(p) + 255 - RedOf(next[x + 1])) >> 1;
            const unsigned g = (GreenOf(p) + 255 - GreenOf(next[x + 2])) >> 1;
            const unsigned b = (BlueOf(p) + 255 - BlueOf(next[x + 3])) >> 1;
            row[x] = Color32(r, g, b, AlphaOf(p));
        }
    }
}

void Mosaic(TBitmap32& bitmap, int size) {
    if (bitmap.Empty()) return;
    const int width = bitmap.Width(), height = bitmap.Height();
    // Larger sizes than the bitmap's longest side would give the same single block.
    const int block = std::clamp(size, 1, std::max(width, height));
    TColor32* bits = bitmap.Bits();
    // For example height 10 and block 4 give three block rows, the last one covering rows 8 and 9.
    const int blockRows = (height + block - 1) / block;
    // Each block row writes only its own rows, so the parallel calls never write the same pixels.
    ParallelRows(blockRows, static_cast<long long>(width) * block, [&](int first, int last) {
        for (int by = first; by < last; ++by) {
            const int top = by * block, bottom = std::min(top + block, height);
            TColor32* topRow = bits + static_cast<std::size_t>(top) * width;
            for (int x = 0; x < width; x += block) {
                // Every block is made fully opaque.
                const TColor32 colour = topRow[x] | 0xFF000000u;
                const int right = std::min(x + block, width);
                for (int y = top; y < bottom; ++y)
                    std::fill(bits + static_cast<std::size_t>(y) * width + x,
                              bits + static_cast<std::size_t>(y) * width + right, colour);
            }
        }
    });
}

void SplitBlur(TBitmap32& bitmap, int amount) {
    if (amount <= 0 || bitmap.Empty()) return;
    const int width = bitmap.Width(), height = bitmap.Height();
    amount = std::min(amount, std::max(width, height)); // every larger amount acts the same
    TColor32* bits = bitmap.Bits();
    for (int y = 0; y < height; ++y) {
        const TColor32* upper = bits + static_cast<std::size_t>(NearIndex(y, amount)) * width;
        const TColor32* lower =
            bits + static_cast<std::size_t>(FarIndex(y, amount, height)) * width;
        TColor32* row = bits + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int left = NearIndex(x, amount), right = FarIndex(x, amount, width);
            const TColor32 a = upper[left], b = lower[left], c = upper[right], d = lower[right];
            TColor32 result = 0;
            // All four bytes, alpha included, become the truncated average of the four neighbours.
            for (int shift = 0; shift < 32; shift += 8) {
                const unsigned sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) +
                                     ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
                result |= TColor32(sum >> 2) << shift;
            }
            row[x] = result;
        }
    }
}

} // namespace vz
