#include "imaging/effects/IntegerGaussSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vz {
namespace {

// Sample rows for a kernel half of `size`: row 0 the centre, rows j and size + j
// the samples before and after at distance j.
struct TRows {
    std::vector<std::vector<std::uint8_t>> Data;
    std::vector<const std::uint8_t*> Before, After;

    TRows(int size, int n, std::mt19937& gen) : Data(2 * size + 1, std::vector<std::uint8_t>(n)) {
        for (auto& row : Data)
            for (auto& v : row) {
                const unsigned pick = gen() % 6;
                v = pick == 0 ? 255 : (pick == 1 ? 0 : static_cast<std::uint8_t>(gen()));
            }
        Before.assign(size + 1, nullptr);
        After.assign(size + 1, nullptr);
        for (int j = 1; j <= size; ++j) {
            Before[j] = Data[j].data();
            After[j] = Data[size + j].data();
        }
    }
};

// The double-precision sums in the blur's written order (K(-j) weighs the sample
// after, K(j) the one before), truncated to a byte.
std::vector<std::uint8_t> PlainSums(const std::vector<float>& k, const TRows& rows, int n) {
    const int size = static_cast<int>(k.size()) - 1;
    std::vector<std::uint8_t> out(n);
    for (int q = 0; q < n; ++q) {
        double s = 0.0;
        for (int j = -size; j <= size; ++j) {
            const std::uint8_t v =
                j == 0 ? rows.Data[0][q] : (j < 0 ? rows.After[-j][q] : rows.Before[j][q]);
            s += static_cast<double>(k[std::abs(j)]) * v;
        }
        out[q] = s >= 255 ? 255 : static_cast<std::uint8_t>(s);
    }
    return out;
}

std::vector<double> Doubles(const std::vector<float>& k) {
    return std::vector<double>(k.begin(), k.end());
}

// Random float weights of about 2^-lowExponent .. 1 whose total over -Size..Size
// is `total`, each a whole multiple of 2^-44 (floats from 2^-21 up always are).
std::vector<float> RandomWeights(int size, int lowExponent, double total, std::mt19937& gen) {
    std::vector<float> k(size + 1);
    double sum = 0;
    for (int j = 0; j <= size; ++j) {
        const int e = -static_cast<int>(gen() % static_cast<unsigned>(lowExponent));
        k[j] = std::ldexp(1.0f + static_cast<float>(gen() % 8388608) / 8388608.0f, e - 1);
        sum += j == 0 ? k[j] : 2.0 * k[j];
    }
    for (float& w : k) {
        w = static_cast<float>(w * total / sum);
        if (w < std::ldexp(1.0f, -21)) w = std::ldexp(1.0f, -21);
    }
    while (true) { // rounding may have pushed the total over the limit
        double t = k[0];
        for (int j = 1; j <= size; ++j)
            t += 2.0 * k[j];
        if (t <= 2.0) break;
        float& largest = *std::max_element(k.begin(), k.end());
        largest = std::nextafter(largest, 0.0f);
    }
    return k;
}

// Lengths around the sixteen-sample vectors and sums that need one, two or three
// 15-bit parts per weight, up to twice the byte range (so the limit at 255 shows).
TEST(IntegerGaussSums, SameAsPlainDoubleSums) {
    std::mt19937 gen(5);
    const struct {
        int Size, LowExponent;
        double Total;
        bool Round; // weights rounded to multiples of 2^-15: a single part
    } cases[] = {
        {0, 1, 1.0, false},   {1, 3, 1.0, true},   {1, 8, 1.0, false}, {4, 20, 1.0, false},
        {8, 8, 1.0, false},   {8, 21, 2.0, false}, {9, 5, 1.99, true}, {30, 12, 1.0, false},
        {99, 21, 1.0, false}, {99, 4, 2.0, false},
    };
    for (const auto& c : cases) {
        for (int n : {1, 15, 16, 17, 48, 61}) {
            std::vector<float> k = RandomWeights(c.Size, c.LowExponent, c.Total, gen);
            if (c.Round)
                for (float& w : k)
                    w = std::floor(std::ldexp(w, 15)) / 32768.0f;
            const TIntegerGaussSums sums(Doubles(k), c.Size);
            ASSERT_TRUE(sums.WeightsFit()) << c.Size;
            const TRows rows(c.Size, n, gen);
            const std::vector<std::uint8_t> expected = PlainSums(k, rows, n);
            std::vector<std::uint8_t> scalar(n, 7);
            sums.SumScalar(rows.Data[0].data(), rows.Before.data(), rows.After.data(), 0, n,
                           scalar.data());
            EXPECT_EQ(scalar, expected) << "size " << c.Size << ", " << n << " samples";
            if (!sums.Usable()) continue; // no AVX2 here
            std::vector<std::uint8_t> out(n, 7);
            sums.Sum(rows.Data[0].data(), rows.Before.data(), rows.After.data(), n, out.data());
            EXPECT_EQ(out, expected) << "size " << c.Size << ", " << n << " samples";
        }
    }
}

// Weights whose double-precision sums could round, or that are not a Gaussian's,
// are left to the caller.
TEST(IntegerGaussSums, RefusesWeightsThatDoNotFit) {
    const struct {
        std::vector<double> Weights;
        const char* Why;
    } cases[] = {
        {{0.5, 0.25 + std::ldexp(1.0, -45)}, "a weight below 2^-44 in its last bit"},
        {{0.5, std::ldexp(1.0, -50)}, "a tiny weight"},
        {{1.0, -0.25}, "a negative weight"},
        {{1.0, 0.5 + std::ldexp(1.0, -20)}, "weights adding up to more than 2"},
        {{std::nan(""), 0.25}, "not a number"},
        {{0.5}, "fewer weights than the size"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TIntegerGaussSums(c.Weights, 1).WeightsFit()) << c.Why;
    EXPECT_TRUE(TIntegerGaussSums({0.5, 0.25}, 1).WeightsFit());
    EXPECT_FALSE(TIntegerGaussSums().Usable());
}

} // namespace
} // namespace vz
