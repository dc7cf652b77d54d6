/*
 * Turns any picture into an 8-bit paletted picture. Pictures with at most 256 distinct RGB values
 * are mapped exactly. Otherwise, colours are counted into a coarse histogram whose non-empty bins
 * feed median cut, which yields up to 256 box means. Four k-means rounds then move those means
 * toward the bins nearest them. Finally, Stucki dithering maps every pixel to the refined palette
 * through a nearest-colour search. Alpha is ignored throughout, and every palette entry is written
 * opaque.
 */
#include "imaging/files/ColorQuantizer.h"

#include "imaging/core/PixelMath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace vz {

namespace {

constexpr int kMaxColours = 256;
// Six bits per channel give 64 levels and 2^18 = 262144 bins.
constexpr int kBits = 6; // histogram resolution per channel
constexpr int kShift = 8 - kBits;

// Keeps the top six bits of each channel: r=200, g=100, b=7 give 50, 25, 1 and bin 50*4096 + 25*64
// + 1 = 206401.
int BinOf(int r, int g, int b) {
    return ((r >> kShift) << (2 * kBits)) | ((g >> kShift) << kBits) | (b >> kShift);
}

// A non-empty histogram cell: its pixel count and the sums of its channels.
struct TBin {
    double count = 0;
    double sum[3] = {0, 0, 0};
    // Only called for bins with a non-zero count, since zero would divide by zero.
    double mean(int c) const { return sum[c] / count; }
};

// A set of bins with its weighted statistics.
struct TBox {
    std::vector<int> bins;
    // Sum over the three channels of pixel-weighted squared deviation from the box mean; axis is
    // the channel contributing most.
    double sse = 0;
    int axis = 0;
};

using TRgb = std::array<int, 3>;

TRgb RgbOf(TColor32 c) {
    return {int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))};
}

std::vector<TColor32> PixelsOf(const TPicture& p) {
    std::vector<TColor32> out;
    out.reserve(std::size_t(p.Width) * p.Height);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            out.push_back(PicturePixel(p, x, y) & 0xFFFFFFu);
    return out;
}

// Squared error of a box around its mean and the axis of largest spread.
void Measure(TBox& box, const std::vector<TBin>& bins) {
    double n = 0, s[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
    for (int i : box.bins) {
        const TBin& b = bins[i];
        n += b.count;
        for (int c = 0; c < 3; ++c) {
            s[c] += b.sum[c];
            // mean*sum equals count*mean², so each bin acts as count pixels all at its mean, and
            // spread inside a bin is ignored. For bins of one pixel at 0 and one at 10, this gives
            // s=10, s2=100 and var = 100 - 100/2 = 50.
            s2[c] += b.mean(c) * b.sum[c];
        }
    }
    double best = -1;
    box.sse = 0;
    for (int c = 0; c < 3; ++c) {
        const double var = s2[c] - s[c] * s[c] / n;
        box.sse += var;
        if (var > best) best = var, box.axis = c;
    }
}

// Splits at the weighted median of the box's widest axis.
bool Split(TBox& box, TBox& other, const std::vector<TBin>& bins) {
    // A one-bin box cannot be split; the caller then zeroes its error so it is not picked again.
    if (box.bins.size() < 2) return false;
    const int axis = box.axis;
    std::sort(box.bins.begin(), box.bins.end(),
              [&](int a, int b) { return bins[a].mean(axis) < bins[b].mean(axis); });
    double total = 0;
    for (int i : box.bins)
        total += bins[i].count;
    double acc = 0;
    // Cut is the first prefix holding at least half the pixels. For counts 1, 1, 8 the loop ends
    // at 3 and the clamp brings it back to 2, so the heavy bin forms its own box. The clamp keeps
    // both halves non-empty.
    std::size_t cut = 1;
    for (; cut < box.bins.size(); ++cut) {
        acc += bins[box.bins[cut - 1]].count;
        if (acc >= total / 2) break;
    }
    cut = std::clamp<std::size_t>(cut, 1, box.bins.size() - 1);
    other.bins.assign(box.bins.begin() + std::ptrdiff_t(cut), box.bins.end());
    box.bins.resize(cut);
    Measure(box, bins);
    Measure(other, bins);
    return true;
}

std::vector<TRgb> MedianCut(const std::vector<TBin>& bins, const std::vector<int>& used) {
    std::vector<TBox> boxes(1);
    boxes[0].bins = used;
    Measure(boxes[0], bins);
    // Stops at 256 boxes, or earlier once no box has positive error, which happens when every
    // remaining box is a single bin or holds one colour.
    while (int(boxes.size()) < kMaxColours) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const TBox& a, const TBox& b) { return a.sse < b.sse; });
        if (worst->sse <= 0) break;
        TBox other;
        if (!Split(*worst, other, bins)) {
            worst->sse = 0;
            continue;
        }
        boxes.push_back(std::move(other));
    }
    std::vector<TRgb> palette;
    for (const TBox& box : boxes) {
        double n = 0, s[3] = {0, 0, 0};
        for (int i : box.bins) {
            n += bins[i].count;
            for (int c = 0; c < 3; ++c)
                s[c] += bins[i].sum[c];
        }
        // Each palette colour is the pixel-weighted mean of its box, rounded half to even.
        palette.push_back({int(RoundHalfEven(s[0] / n)), int(RoundHalfEven(s[1] / n)),
                           int(RoundHalfEven(s[2] / n))});
    }
    return palette;
}

// Nearest palette colour by squared distance: the colours sorted by green are searched
// outward from the wanted green, each way only while the green distance alone can
// still beat the best found.
class TNearestColour {
public:
    explicit TNearestColour(const std::vector<TRgb>& palette) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            entries_.push_back({palette[i][0], palette[i][1], palette[i][2], int(i)});
        std::sort(entries_.begin(), entries_.end(),
                  [](const TEntry& a, const TEntry& b) { return a.g < b.g; });
    }

    // Green is the sort key: lower_bound finds the first entry with green at least g. Both scans
    // stop once the green gap alone, squared, exceeds the best distance. Equal distances go to the
    // lower palette index.
    int Find(double r, double g, double b) const {
        const auto start = std::lower_bound(entries_.begin(), entries_.end(), g,
                                            [](const TEntry& e, double v) { return e.g < v; });
        double bestD = 1e30;
        int best = 0;
        auto consider = [&](const TEntry& e) {
            const double dr = e.r - r, dg = e.g - g, db = e.b - b;
            const double d = dr * dr + dg * dg + db * db;
            if (d < bestD || (d == bestD && e.index < best)) bestD = d, best = e.index;
        };
        for (auto it = start; it != entries_.end() && (it->g - g) * (it->g - g) <= bestD; ++it)
            consider(*it);
        for (auto it = start; it != entries_.begin();) {
            --it;
            if ((g - it->g) * (g - it->g) > bestD) break;
            consider(*it);
        }
        return best;
    }

private:
    struct TEntry {
        int r, g, b, index;
    };
    std::vector<TEntry> entries_;
};

// Moves every palette colour to the mean of the bins nearest to it.
void RefineKMeans(std::vector<TRgb>& palette, const std::vector<TBin>& bins,
                  const std::vector<int>& used, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const TNearestColour nearest(palette);
        // Bins are assigned by their mean colour. A palette entry that wins no bins keeps its
        // previous colour.
        std::vector<TBin> acc(palette.size());
        for (int i : used) {
            const TBin& b = bins[i];
            TBin& a = acc[nearest.Find(b.mean(0), b.mean(1), b.mean(2))];
            a.count += b.count;
            for (int c = 0; c < 3; ++c)
                a.sum[c] += b.sum[c];
        }
        for (std::size_t k = 0; k < palette.size(); ++k)
            if (acc[k].count > 0)
                for (int c = 0; c < 3; ++c)
                    palette[k][c] = int(RoundHalfEven(acc[k].mean(c)));
    }
}

// Stucki error diffusion: weights 8 4 / 2 4 8 4 2 / 1 2 4 2 1, over 42.
void DitherStucki(const std::vector<TColor32>& pixels, int width, int height,
                  const std::vector<TRgb>& palette, TPicture& out) {
    static constexpr int kWeights[3][5] = {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}};
    const TNearestColour nearest(palette);
    // Recent answers in a small direct-mapped table that stays in the cache.
    struct TSlot {
        std::uint32_t colour = 0xFFFFFFFFu;
        int index = 0;
    };
    std::vector<TSlot> found(std::size_t(1) << 16);
    // Each error row has two padding columns on both sides, so x + dx + 2 never goes out of range.
    // Three rows cycle by y mod 3.
    const std::size_t stride = (std::size_t(width) + 4) * 3;
    std::vector<double> err(3 * stride, 0.0); // three rows of errors, reused in turn
    auto rowErr = [&](int row) { return err.data() + std::size_t(row % 3) * stride; };
    for (int y = 0; y < height; ++y) {
        double* cur = rowErr(y);
        std::uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TRgb src = RgbOf(pixels[std::size_t(y) * width + x]);
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = Clamp255(RoundHalfEven(src[c] + cur[std::size_t(x + 2) * 3 + c]));
            const std::uint32_t colour = (std::uint32_t(v[0]) << 16) | (v[1] << 8) | v[2];
            // Multiplying by 2654435761 and keeping the top 16 bits of the 32-bit product picks
            // one of 65536 slots. The initial 0xFFFFFFFF can never equal a 24-bit colour, so every
            // slot starts empty.
            TSlot& slot = found[(colour * 2654435761u) >> 16];
            if (slot.colour != colour) slot = {colour, nearest.Find(v[0], v[1], v[2])};
            d[x] = std::uint8_t(slot.index);
            const TRgb& q = palette[slot.index];
            // The error is taken from the clamped value, so whatever clamping cut off is not
            // passed on. Dividing by 42, the sum of the weights, spreads exactly that error.
            const double e[3] = {(v[0] - q[0]) / 42.0, (v[1] - q[1]) / 42.0, (v[2] - q[2]) / 42.0};
            for (int dy = 0; dy < 3 && y + dy < height; ++dy) {
                double* row = rowErr(y + dy);
                for (int dx = -2; dx <= 2; ++dx) {
                    const int w = kWeights[dy][dx + 2];
                    if (w == 0 || x + dx < 0 || x + dx >= width) continue;
                    for (int c = 0; c < 3; ++c)
                        row[std::size_t(x + dx + 2) * 3 + c] += e[c] * w;
                }
            }
        }
        // Row y is finished, so it is cleared here before serving as row y+3.
        std::fill(cur, cur + stride, 0.0);
    }
}

} // namespace

TPicture QuantizeTo256Colors(const TPicture& source) {
    TPicture out;
    // An empty source gives an empty 8-bit picture with no palette.
    if (source.Empty()) {
        out.PixelFormat = TPixelFormat::Bit8;
        return out;
    }
    out.SetSize(TPixelFormat::Bit8, source.Width, source.Height);
    const std::vector<TColor32> pixels = PixelsOf(source);

    // Few colours: keep them exactly.
    std::unordered_map<TColor32, int> exact;
    for (TColor32 c : pixels) {
        // Stops as soon as 257 distinct colours are seen. Indices follow first appearance.
        if (exact.size() > std::size_t(kMaxColours)) break;
        exact.emplace(c, int(exact.size()));
    }
    if (exact.size() <= std::size_t(kMaxColours)) {
        out.Palette.resize(exact.size());
        for (const auto& [c, i] : exact)
            out.Palette[i] = c | 0xFF000000u;
        for (int y = 0; y < out.Height; ++y)
            for (int x = 0; x < out.Width; ++x)
                out.ScanLine(y)[x] = std::uint8_t(exact[pixels[std::size_t(y) * out.Width + x]]);
        return out;
    }

    std::vector<TBin> bins(std::size_t(1) << (3 * kBits));
    for (TColor32 c : pixels) {
        const TRgb rgb = RgbOf(c);
        TBin& b = bins[BinOf(rgb[0], rgb[1], rgb[2])];
        b.count += 1;
        for (int k = 0; k < 3; ++k)
            b.sum[k] += rgb[k];
    }
    std::vector<int> used;
    for (std::size_t i = 0; i < bins.size(); ++i)
        if (bins[i].count > 0) used.push_back(int(i));

    std::vector<TRgb> palette = MedianCut(bins, used);
    // Four k-means rounds follow median cut; each round re-searches the whole used-bin list.
    RefineKMeans(palette, bins, used, 4);
    out.Palette.clear();
    for (const TRgb& c : palette)
        out.Palette.push_back(Color32(c[0], c[1], c[2]));
    DitherStucki(pixels, out.Width, out.Height, palette, out);
    return out;
}

} // namespace vz
