#pragma once

// Pictures and measures shared by the ADA tests.

#include "imaging/core/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vz::adatest {

// A smooth 24- or 32-bit picture (odd sizes, so pixel groups and rows end unevenly);
// the alpha runs from 0 at the left to 255 at the right.
inline TPicture Gradient(int width, int height, bool withAlpha) {
    TPicture p;
    p.SetSize(withAlpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24, width, height);
    const int step = withAlpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = p.ScanLine(y);
        for (int x = 0; x < width; ++x, d += step) {
            d[0] = std::uint8_t(40 + 150 * y / std::max(1, height - 1)); // blue
            d[1] = std::uint8_t(200 - 120 * (x + y) / std::max(1, width + height - 2));
            d[2] = std::uint8_t(20 + 220 * x / std::max(1, width - 1)); // red
            if (withAlpha) d[3] = std::uint8_t(255 * x / std::max(1, width - 1));
        }
    }
    return p;
}

// Largest and mean difference of the colour channels (and alpha when both have it).
struct TDifference {
    int Max = 0;
    double Mean = 0;
};

inline TDifference Compare(const TPicture& a, const TPicture& b, bool alphaOnly = false) {
    TDifference d;
    long long sum = 0, n = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            const TColor32 p = PicturePixel(a, x, y), q = PicturePixel(b, x, y);
            for (int shift = alphaOnly ? 24 : 0; shift <= (alphaOnly ? 24 : 16); shift += 8) {
                const int e = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                d.Max = std::max(d.Max, e);
                sum += e;
                ++n;
            }
        }
    d.Mean = n ? double(sum) / double(n) : 0;
    return d;
}

// A folder of its own under the temporary folder, removed with the object.
class TTempFolder {
public:
    TTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vz-ada-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace vz::adatest
