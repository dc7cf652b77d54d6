// Draws the picture frames shipped with the program and writes them as ADA files
// (RGB, lossless zlib codec, 8-bit channels, with the alpha entry) into the folder
// named on the command line. Every frame is opaque at its border, fully transparent
// in its centre and soft in between; the colour is defined under the transparent
// parts too, so that stretching a frame blends no foreign colour into its edges.
//
// Usage: vz-make-frames FOLDER

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "imaging/files/AdaFormat.h"
#include "imaging/files/SaveOptionRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

namespace {

using vz::TBitmap32;
using vz::TColor32;

constexpr int kWidth = 960;
constexpr int kHeight = 720;
constexpr double kPi = 3.14159265358979323846;

struct TRgb {
    double R = 0, G = 0, B = 0;
};

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
TRgb Scaled(const TRgb& c, double f) {
    return {c.R * f, c.G * f, c.B * f};
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A colour with its coverage 0..1.
struct TPaint {
    TRgb Colour;
    double Alpha = 0;
};

// `top` laid over `bottom` (unpremultiplied "over"); where both are transparent the
// colour is the bottom's, so the transparent centre keeps a defined colour.
TPaint Over(const TPaint& top, const TPaint& bottom) {
    const double alpha = top.Alpha + bottom.Alpha * (1 - top.Alpha);
    if (alpha <= 0) return {bottom.Colour, 0};
    const double wt = top.Alpha / alpha, wb = bottom.Alpha * (1 - top.Alpha) / alpha;
    return {{top.Colour.R * wt + bottom.Colour.R * wb, top.Colour.G * wt + bottom.Colour.G * wb,
             top.Colour.B * wt + bottom.Colour.B * wb},
            alpha};
}

TColor32 Pack(const TPaint& p) {
    auto channel = [](double v) { return unsigned(std::lround(std::clamp(v, 0.0, 255.0))); };
    return vz::Color32(channel(p.Colour.R), channel(p.Colour.G), channel(p.Colour.B),
                       channel(p.Alpha * 255));
}

// --- deterministic noise, the same on every build ---

double Hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u +
                      std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

double ValueNoise(double x, double y, int seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = SmoothStep(0, 1, x - fx), ty = SmoothStep(0, 1, y - fy);
    const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * tx;
    const double bottom =
        Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Fractal noise 0..1 of a few octaves.
double Fbm(double x, double y, int seed, int octaves = 4) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + i * 17);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

// --- where a pixel lies in a rectangular border ---

enum class TSide { Top, Bottom, Left, Right };

struct TBorderPlace {
    double Depth = 0; // distance from the outer edge, in pixels
    double Along = 0; // position along the side
    TSide Side = TSide::Top;
    double MitreGap = 0; // how far from the diagonal joint of two sides
};

TBorderPlace PlaceOf(int x, int y) {
    const double left = x + 0.5, right = kWidth - x - 0.5;
    const double top = y + 0.5, bottom = kHeight - y - 0.5;
    const double horizontal = std::min(left, right), vertical = std::min(top, bottom);
    TBorderPlace place;
    if (vertical <= horizontal) {
        place.Side = top <= bottom ? TSide::Top : TSide::Bottom;
        place.Depth = vertical;
        place.Along = x + 0.5;
    } else {
        place.Side = left <= right ? TSide::Left : TSide::Right;
        place.Depth = horizontal;
        place.Along = y + 0.5;
    }
    place.MitreGap = std::abs(horizontal - vertical);
    return place;
}

// Light comes from the top left.
double SideLight(TSide side) {
    switch (side) {
    case TSide::Top:
        return 1.12;
    case TSide::Left:
        return 1.04;
    case TSide::Right:
        return 0.86;
    case TSide::Bottom:
        return 0.78;
    }
    return 1;
}

// A soft shadow the border casts into the opening: `past` pixels inside the
// opening's edge, fading out over `reach` pixels.
TPaint InnerShadow(double past, double reach, double strength, const TRgb& colour) {
    const double t = Clamp01(1 - past / reach);
    return {colour, strength * t * t};
}

// A border `width` pixels deep, antialiased at its inner edge, over its shadow.
TPaint SolidBorder(const TBorderPlace& place, double width, const TRgb& colour,
                   const TPaint& shadow) {
    const double coverage = Clamp01(width - place.Depth + 0.5);
    return Over({colour, coverage}, shadow);
}

// --- the frames ---

TPaint Wooden(int x, int y) {
    constexpr double kBorder = 74;
    const TBorderPlace place = PlaceOf(x, y);
    const double u = place.Along, v = place.Depth;
    const int seed = place.Side == TSide::Top || place.Side == TSide::Bottom ? 11 : 23;
    // Growth rings cut lengthwise: broad bands along the board that waver slowly,
    // with fine fibres drawn out along the grain.
    const double warp = 16 * Fbm(u / 240, v / 70, seed);
    const double rings = 0.5 + 0.5 * std::sin((v + warp) * 2 * kPi / 19);
    const double fibres = Fbm(u / 45, v / 1.3, seed + 5, 3);
    const TRgb dark{86, 48, 22}, light{168, 108, 58};
    TRgb wood = Mix(dark, light, 0.3 + 0.45 * rings * rings * rings + 0.45 * (fibres - 0.5));
    // A rounded outer edge and a stepped lip at the opening.
    const double t = v / kBorder;
    double relief = 1.0;
    if (t < 0.1)
        relief = 0.75 + 0.45 * std::sin(t / 0.1 * kPi * 0.5);
    else if (t > 0.82 && t < 0.88)
        relief = 1.25;
    else if (t >= 0.88)
        relief = 0.7;
    wood = Scaled(wood, relief * SideLight(place.Side));
    if (place.MitreGap < 1.2) wood = Scaled(wood, 0.72);
    const TPaint shadow = InnerShadow(v - kBorder, 18, 0.6, {24, 14, 6});
    return SolidBorder(place, kBorder, wood, shadow);
}

TPaint Gold(int x, int y) {
    constexpr double kBorder = 66;
    const TBorderPlace place = PlaceOf(x, y);
    const double t = place.Depth / kBorder;
    // The moulding's profile: a high outer rim, a hollow, a row of beads and a thin
    // inner rim.
    double height = 0.6 + 0.4 * std::cos(t * kPi * 2.6);
    if (t > 0.58 && t < 0.76) {
        const double along = std::fmod(place.Along, 12.0) - 6;
        const double across = (t - 0.67) * kBorder;
        const double bead = Clamp01(1 - (along * along + across * across) / 30);
        height = 0.35 + 0.75 * std::sqrt(bead);
    }
    if (t > 0.9) height = 0.45 + 0.5 * std::sin((t - 0.9) / 0.1 * kPi);
    const double shine = Clamp01(height * SideLight(place.Side) - 0.08 +
                                 0.12 * (Fbm(place.Along / 3, t * 40, 31, 2) - 0.5));
    const TRgb deep{96, 62, 12}, mid{201, 152, 46}, bright{255, 238, 160};
    TRgb gold = shine < 0.6 ? Mix(deep, mid, shine / 0.6) : Mix(mid, bright, (shine - 0.6) / 0.4);
    if (place.MitreGap < 1.0) gold = Scaled(gold, 0.8);
    const TPaint shadow = InnerShadow(place.Depth - kBorder, 14, 0.55, {40, 26, 4});
    return SolidBorder(place, kBorder, gold, shadow);
}

TPaint WhiteVignette(int x, int y) {
    const double nx = std::abs((x + 0.5) / kWidth * 2 - 1);
    const double ny = std::abs((y + 0.5) / kHeight * 2 - 1);
    constexpr double kRoundness = 3.2; // between an ellipse and a rectangle
    const double r = std::pow(std::pow(nx, kRoundness) + std::pow(ny, kRoundness), 1 / kRoundness);
    return {{253, 252, 248}, SmoothStep(0.7, 1.02, r)};
}

// Signed distance to a rounded rectangle (negative inside).
double RoundedBox(double px, double py, double cx, double cy, double halfW, double halfH,
                  double radius) {
    const double qx = std::abs(px - cx) - (halfW - radius);
    const double qy = std::abs(py - cy) - (halfH - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

TPaint FilmStrip(int x, int y) {
    constexpr double kBand = 86, kSide = 16, kHoleW = 24, kHoleH = 32, kPitch = 48;
    const double px = x + 0.5, py = y + 0.5;
    const TRgb film{16, 16, 18};
    // The opening the picture shows through.
    const double opening = RoundedBox(px, py, kWidth / 2.0, kHeight / 2.0, kWidth / 2.0 - kSide,
                                      kHeight / 2.0 - kBand, 10);
    TPaint paint = Over({film, Clamp01(opening + 0.5)}, InnerShadow(-opening, 10, 0.5, film));
    // Sprocket holes along both bands, light as the lamp behind the film.
    const double bandMiddle = py < kHeight / 2.0 ? kBand / 2 : kHeight - kBand / 2;
    const double holeX = (std::floor(px / kPitch) + 0.5) * kPitch;
    const double hole = RoundedBox(px, py, holeX, bandMiddle, kHoleW / 2, kHoleH / 2, 4);
    const double holeCover = Clamp01(0.5 - hole);
    if (holeCover > 0) {
        const TRgb lamp = Scaled(TRgb{240, 236, 226}, 0.97 + 0.03 * Fbm(px / 4, py / 4, 41, 2));
        paint = Over({lamp, holeCover}, paint);
    }
    return paint;
}

// Width of a torn edge along one side.
double TornWidth(double along, int seed) {
    return 46 + 28 * (Fbm(along / 90, 0.5, seed, 3) - 0.5) +
           9 * (Fbm(along / 9, 3.5, seed + 1, 2) - 0.5) +
           2.5 * (Hash(int(along / 2), 7, seed) - 0.5);
}

TPaint TornPaper(int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    // How far inside the paper the pixel is (negative: in the opening).
    const double edge = std::max({TornWidth(py, 51) - px, TornWidth(py, 61) - (kWidth - px),
                                  TornWidth(px, 71) - py, TornWidth(px, 81) - (kHeight - py)});
    const TRgb paper = Scaled(TRgb{247, 243, 233}, 0.95 + 0.05 * Fbm(px / 5, py / 5, 91, 3));
    const TRgb fibre{255, 254, 250};
    // Near the tear the paper is thinner: whiter and slightly translucent fibres.
    const double thin = Clamp01(edge / 6);
    const double fibreAlpha =
        0.6 + 0.4 * thin + 0.15 * (Fbm(px / 2, py / 2, 97, 2) - 0.5) * (1 - thin);
    const TPaint sheet{Mix(fibre, paper, thin), Clamp01(edge + 0.5) * Clamp01(fibreAlpha)};
    return Over(sheet, InnerShadow(-edge, 10, 0.45, {48, 42, 36}));
}

struct TFrameArt {
    const char* FileName;
    std::function<TPaint(int, int)> Paint;
};

TBitmap32 Draw(const std::function<TPaint(int, int)>& paint) {
    TBitmap32 bitmap(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap.SetPixel(x, y, Pack(paint(x, y)));
    return bitmap;
}

void WriteFrame(const TBitmap32& frame, const std::string& fileName) {
    vz::TSaveOptions options;
    vz::SetAdaChoice(options, vz::CorrectAdaChoice({3, 3, 8})); // RGB, zlib, 8 bit
    options.AdaAlpha = true;
    vz::TPicture picture = vz::Bitmap32ToPicture(frame);
    vz::WriteAda(fileName, picture, options);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: vz-make-frames FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const TFrameArt frames[] = {
        {"Wooden.ada", Wooden},
        {"Gold.ada", Gold},
        {"White Vignette.ada", WhiteVignette},
        {"Film Strip.ada", FilmStrip},
        {"Torn Paper.ada", TornPaper},
    };
    try {
        for (const TFrameArt& art : frames)
            WriteFrame(Draw(art.Paint), folder + art.FileName);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
