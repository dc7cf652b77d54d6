/*
 * Converts 32-bit pixels between two Little CMS matrix-shaper RGB profiles through tables. Between
 * reads both profiles once: the source tone curves become 256-entry linear tables, the target's
 * inverse colorant matrix times the source's becomes one 3 x 3 matrix, and the reversed target
 * curves become tables over 16385 linear steps. Apply then only looks up, multiplies and looks up
 * again per pixel, keeping alpha.
 */
#include "imaging/effects/MatrixShaperConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace vz {

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;

constexpr cmsTagSignature kColorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                           cmsSigBlueColorantTag};
constexpr cmsTagSignature kCurves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

bool IsUsable(cmsHPROFILE profile) {
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile);
}

// Columns are the red, green and blue colorants in the profile connection space.
std::optional<TMatrix> ColorantMatrix(cmsHPROFILE profile) {
    TMatrix matrix{};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[c]));
        if (!xyz) return std::nullopt;
        matrix[0][c] = xyz->X, matrix[1][c] = xyz->Y, matrix[2][c] = xyz->Z;
    }
    return matrix;
}

std::optional<TMatrix> Inverse(const TMatrix& m) {
    const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A nearly singular target matrix would give huge, unusable inverse entries, so such profiles
    // are refused.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-9) return std::nullopt;
    TMatrix inverse{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            // The cyclic indices build the adjugate: the entry at row r and column c is the
            // cofactor of element (c, r), so no separate transpose is needed.
            inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / determinant;
        }
    return inverse;
}

// A curve value made safe to index with: damaged curves may give anything.
float Clean(float value) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

} // namespace

std::optional<TMatrixShaperConversion> TMatrixShaperConversion::Between(void* sourceProfile,
                                                                        void* targetProfile) {
    if (!IsUsable(sourceProfile) || !IsUsable(targetProfile)) return std::nullopt;
    const auto source = ColorantMatrix(sourceProfile), target = ColorantMatrix(targetProfile);
    if (!source || !target) return std::nullopt;
    const auto targetInverse = Inverse(*target);
    if (!targetInverse) return std::nullopt;
    TMatrixShaperConversion conversion;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += (*targetInverse)[r][k] * (*source)[k][c];
            if (!std::isfinite(sum)) return std::nullopt;
            // Stored by column so Apply can load each column as one four-float vector; the fourth
            // float stays zero.
            conversion.matrixColumns_[c][r] = float(sum);
        }
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(sourceProfile, kCurves[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(targetProfile, kCurves[c]));
        if (!in || !out) return std::nullopt;
        // Entry i is the source curve at level i / 255, giving the linear light of byte value i.
        for (int i = 0; i < 256; ++i)
            conversion.toLinear_[c][i] = Clean(cmsEvalToneCurveFloat(in, float(i) / 255.0f));
        // The reversed curve belongs to this code and is freed below; the tags read above stay
        // owned by their profiles.
        cmsToneCurve* reversed = cmsReverseToneCurve(out);
        if (!reversed) return std::nullopt;
        for (int i = 0; i <= kOutputSteps; ++i) {
            const float level = Clean(cmsEvalToneCurveFloat(reversed, float(i) / kOutputSteps));
            // Entry i is the target byte for linear light i / 16384, rounded to the nearest level.
            conversion.fromLinear_[c][i] = std::uint8_t(std::lround(level * 255.0f));
        }
        cmsFreeToneCurve(reversed);
    }
    return conversion;
}

void TMatrixShaperConversion::Apply(TColor32* pixels, std::size_t count) const {
    const __m128 red = _mm_loadu_ps(matrixColumns_[0].data());
    const __m128 green = _mm_loadu_ps(matrixColumns_[1].data());
    const __m128 blue = _mm_loadu_ps(matrixColumns_[2].data());
    const __m128 zero = _mm_setzero_ps(), steps = _mm_set1_ps(float(kOutputSteps));
    for (std::size_t i = 0; i < count; ++i) {
        const TColor32 pixel = pixels[i];
        const __m128 linear = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(red, _mm_set1_ps(toLinear_[0][(pixel >> 16) & 0xFF])),
                       _mm_mul_ps(green, _mm_set1_ps(toLinear_[1][(pixel >> 8) & 0xFF]))),
            _mm_mul_ps(blue, _mm_set1_ps(toLinear_[2][pixel & 0xFF])));
        // Colours outside the target's gamut are clipped to it.
        const __m128 scaled = _mm_min_ps(_mm_max_ps(_mm_mul_ps(linear, steps), zero), steps);
        alignas(16) std::int32_t index[4];
        // Scaled values lie in 0 to 16384 and are rounded to the nearest index (under the default
        // rounding mode), so they always fall inside the 16385-entry tables; the fourth lane is
        // not used.
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvtps_epi32(scaled));
        pixels[i] = (pixel & 0xFF000000u) | (TColor32(fromLinear_[0][index[0]]) << 16) |
                    (TColor32(fromLinear_[1][index[1]]) << 8) | fromLinear_[2][index[2]];
    }
}

} // namespace vz
