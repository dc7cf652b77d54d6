/*
 * Denoises a 32-bit bitmap through 24-bit working copies. Optimize copies the colours into work2_,
 * builds a detail mask with KernelPass and a radius-2 blur, blurs another copy with radius 3, and
 * Mix blends that blur into the picture by the mask. The result is written back with each pixel's
 * original alpha. The four work pictures are members, and each step reads and rewrites them in a
 * fixed order.
 */
#include "imaging/effects/EdgePreservingDenoiser.h"

#include "imaging/effects/GaussBlur.h"
#include "imaging/effects/ParallelRows.h"

#include <algorithm>

namespace vz {

namespace {

// Starting size of the work pictures; ColoursOf resizes work2_ to the bitmap on each call.
constexpr int kWorkSize = 8;

void MakeWork(TPicture& p, int width, int height) {
    p.SetSize(TPixelFormat::Bit24, width, height);
}

// Stores each pixel as blue, green, red bytes, which is the 24-bit order, and drops the alpha.
void ColoursOf(const TBitmap32& bitmap, TPicture& p) {
    MakeWork(p, bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* src = bitmap.ScanLine(y);
        std::uint8_t* dst = p.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, dst += 3) {
            dst[0] = static_cast<std::uint8_t>(BlueOf(src[x]));
            dst[1] = static_cast<std::uint8_t>(GreenOf(src[x]));
            dst[2] = static_cast<std::uint8_t>(RedOf(src[x]));
        }
    }
}

} // namespace

TEdgePreservingDenoiser::TEdgePreservingDenoiser() {
    for (TPicture* p : {&work2_, &work3_, &work4_, &work5_})
        MakeWork(*p, kWorkSize, kWorkSize);
}

void TEdgePreservingDenoiser::Optimize(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    const int width = bitmap.Width(), height = bitmap.Height();
    ColoursOf(bitmap, work2_);
    work3_ = work2_;
    work5_ = work3_; // the unprocessed picture

    // Only the centre 3x3 of the 5x5 kernel is set, so KernelPass finds no outer-ring weight and
    // uses a reach of 1.
    kernel_.fill(0);
    // The weights sum to -1, so a flat area of 100 gives 32*100 - 33*100 = -100, which is clamped
    // to 0; the mask is positive only where 4 times the neighbours' sum exceeds 33 times the
    // centre.
    const std::int32_t detail[9] = {4, 4, 4, 4, -33, 4, 4, 4, 4};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kernel_[(i + 1) * 5 + (j + 1)] = detail[i * 3 + j];
    divisor_ = 1;
    KernelPass();
    // Blurring the mask spreads positive values to pixels near a detail.
    GBlur(work3_, 2.0); // the blurred mask

    // The order matters: the untouched picture in work5_ must be copied to work4_ before work5_ is
    // overwritten by the mask.
    work4_ = work5_; // picture
    work5_ = work3_; // blurred mask
    work3_ = work4_; // picture, to be smoothed
    GBlur(work3_, 3.0);
    Mix();

    // Alpha is read from this copy while the bitmap's pixels are overwritten row by row.
    const TBitmap32 kept = bitmap;
    TColor32* out = bitmap.Bits();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = work3_.ScanLine(y);
        const TColor32* alpha = kept.ScanLine(y);
        TColor32* row = out + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, src += 3)
            row[x] = Color32(src[2], src[1], src[0], AlphaOf(alpha[x]));
    }
}

// Convolves work3_ with kernel_ in place, reading every neighbour from the snapshot in work4_ so
// that pixels already written never feed later ones; the reach grows to 2 only when an outer-ring
// weight is non-zero.
void TEdgePreservingDenoiser::KernelPass() {
    const int width = work3_.Width, height = work3_.Height;
    // A zero divisor is taken as 1.
    const int divisor = divisor_ == 0 ? 1 : divisor_;
    bool outerRing = false;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if ((i == 0 || i == 4 || j == 0 || j == 4) && kernel_[i * 5 + j] != 0) outerRing = true;
    const int reach = outerRing ? 2 : 1;
    work4_ = work3_;
    // Each band of rows writes only its own rows of work3_ and reads only work4_, so bands split
    // across threads do not touch each other's output.
    ParallelRows(height, static_cast<long long>(width) * 25, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* out = work3_.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* centre = work4_.ScanLine(y) + x * 3;
                int sum[3] = {0, 0, 0};
                for (int i = -reach; i <= reach; ++i) {
                    for (int j = -reach; j <= reach; ++j) {
                        const int k = kernel_[(i + 2) * 5 + (j + 2)];
                        const int ny = y + i, nx = x + j;
                        // Row 0 and column 0 never serve as neighbours, nor anything outside.
                        const bool inside =
                            ny >= 1 && ny <= height - 1 && nx >= 1 && nx <= width - 1;
                        // A neighbour that does not count is replaced by the centre pixel, so at
                        // the borders the kernel sees a flat area there.
                        const std::uint8_t* p = inside ? work4_.ScanLine(ny) + nx * 3 : centre;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += k * p[c];
                    }
                }
                // Integer division truncates toward zero before the clamp to 0..255.
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] =
                        static_cast<std::uint8_t>(std::clamp(sum[c] / divisor, 0, 255));
            }
        }
    });
}

// Blends the smoothed copy in work3_ with the picture in work4_ by the mask in work5_. For
// example, with P = 200 and S = 120, a detailed pixel gets (600 + 120) >> 2 = 180 and a plain one
// gets (200 + 840) >> 3 = 130.
void TEdgePreservingDenoiser::Mix() {
    const int width = work3_.Width, height = work3_.Height;
    ParallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* picture = work4_.ScanLine(y);
            const std::uint8_t* mask = work5_.ScanLine(y);
            std::uint8_t* smooth = work3_.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                // Byte 2 is red in the BGR layout; that one channel of the mask decides for all
                // three channels.
                const bool detailed = mask[x * 3 + 2] > 0; // red of the blurred mask
                for (int c = x * 3; c < x * 3 + 3; ++c) {
                    const unsigned p = picture[c], s = smooth[c];
                    smooth[c] =
                        static_cast<std::uint8_t>(detailed ? (3 * p + s) >> 2 : (p + 7 * s) >> 3);
                }
            }
        }
    });
}

} // namespace vz
