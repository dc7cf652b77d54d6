/*
 * Helpers for format tests. PatternPicture and TwoHalves build pictures where a swapped channel, a
 * shifted column or a flipped image shows. RejectionWithinMemory forks a child, caps its address
 * space at its current size plus a headroom, runs a loader there and passes back a text outcome
 * through a pipe. CmykProfileCases and ExpectInkColours pair the CMYK profiles with the tolerance
 * used to compare what was read against the ink formula.
 */
#include "unit/imaging/files/RegistryTestSupport.h"

#include <fstream>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "imaging/core/ImageError.h"
#include "support/IccProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vz::test {

TPicture PatternPicture(int width, int height, TPixelFormat format) {
    TPicture picture;
    picture.SetSize(format, width, height);
    // Bytes per pixel: 4 for Bit32 and 3 otherwise. Each channel is a different linear function of
    // x and y, wrapped to 8 bits. Alpha is 255 where (x + y) % 3 == 0 and (37x + 71y) % 256
    // elsewhere.
    const int bytes = format == TPixelFormat::Bit32 ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + x * bytes;
            p[0] = std::uint8_t(x * 7 + y * 3);
            p[1] = std::uint8_t(x * 13 + y * 29 + 40);
            p[2] = std::uint8_t(255 - x * 5 - y * 11);
            if (bytes == 4) p[3] = std::uint8_t((x + y) % 3 == 0 ? 255 : (x * 37 + y * 71) % 256);
        }
    }
    return picture;
}

namespace {

// The first field of /proc/self/statm is the process's total size in pages; multiplying by the
// page size gives bytes. If it cannot be read, the result is 0.
std::size_t VirtualMemorySize() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * std::size_t(::sysconf(_SC_PAGESIZE));
}

// std::bad_alloc has to be caught before std::exception, because it derives from it.
std::string RunLimited(const std::function<void()>& load) {
    try {
        load();
        return "<no error>";
    } catch (const EImageError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "<out of memory>";
    } catch (const std::exception& e) {
        return std::string("<other: ") + e.what() + ">";
    }
}

} // namespace

std::string RejectionWithinMemory(const std::function<void()>& load, std::size_t headroom) {
    int channel[2];
    if (::pipe(channel) != 0) return "<pipe failed>";
    const pid_t child = ::fork();
    // In the child, RLIMIT_AS is set to the current size plus headroom, so allocations beyond that
    // fail. _exit ends the child without running the exit handlers and destructors it shares with
    // the test process. A failed write exits with 2, which the parent reports as "<crashed>".
    if (child == 0) {
        ::close(channel[0]);
        const rlimit limit{VirtualMemorySize() + headroom, VirtualMemorySize() + headroom};
        ::setrlimit(RLIMIT_AS, &limit);
        const std::string result = RunLimited(load);
        if (::write(channel[1], result.data(), result.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by a signal or a nonzero exit code is reported as "<crashed>".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<crashed>";
    return result;
}

// A left half of one colour and a right half of another, to see orientation.
TBitmap32 TwoHalves(int w, int h, TColor32 left, TColor32 right) {
    // The right half starts at column w / 2, so an odd width gives it the extra column: width 5
    // puts columns 2 to 4 on the right.
    TBitmap32 b(w, h, left);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            b.SetPixel(x, y, right);
    return b;
}

std::vector<TCmykProfileCase> CmykProfileCases() {
    return {
        {"the formula's own profile", InkFormulaCmykProfile(false), false, false},
        {"a profile that swaps red and blue", InkFormulaCmykProfile(true), true, false},
        {"an RGB profile is no CMYK profile", AdobeRgbProfile(), false, true},
    };
}

void ExpectInkColours(const TBitmap32& read, const TBitmap32& formula, bool swapsRedAndBlue) {
    ASSERT_EQ(read.Width(), formula.Width());
    ASSERT_EQ(read.Height(), formula.Height());
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < read.Height(); ++y)
        for (int x = 0; x < read.Width(); ++x) {
            TColor32 expected = formula.Pixel(x, y);
            if (swapsRedAndBlue)
                expected = Color32(BlueOf(expected), GreenOf(expected), RedOf(expected));
            const TColor32 actual = read.Pixel(x, y);
            EXPECT_EQ(AlphaOf(actual), 255u);
            // Alpha must be 255. Red, green and blue (shifts 16, 8 and 0) are compared one by one,
            // with the mean absolute difference over all channels limited to 2.5 and the largest
            // to 16.
            for (int shift : {16, 8, 0}) {
                const int off =
                    std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF));
                worst = std::max(worst, off);
                sum += off;
            }
        }
    EXPECT_LE(sum / (3.0 * read.Width() * read.Height()), 2.5);
    EXPECT_LE(worst, 16);
}

} // namespace vz::test
