// Speed of the image-processing library on a 24-megapixel picture, and beside it
// the nearest operations of libvips and ImageMagick run as programs on the same
// picture held uncompressed (vips' own format, ImageMagick's pixel cache), so that
// their times are mostly the operation. "copy" rows time a plain load and save of
// each tool; subtract them for the operation alone. For ours the CPU column is the
// processor time of all threads; for the programs the cpu_ms counter is.

#include "BenchSupport.h"
#include "imaging/effects/EdgePreservingDenoiser.h"
#include "imaging/effects/GaussBlur.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/Resampler.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/TentBlur.h"
#include "imaging/effects/UserFilter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vz;

// Used for the items-processed counts: 24,000,000 pixels per iteration.
constexpr int kWidth = 6000, kHeight = 4000;

const TBitmap32& Photo() {
    return vz::bench::GradientPhoto();
}

// Copies the shared picture into a 24-bit TPicture, 3 bytes per pixel in blue, green, red order.
// The pixel at x = 2 starts at byte 6 of its row. GBlur takes this form rather than TBitmap32.
TPicture Photo24() {
    const TBitmap32& b = Photo();
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, b.Width(), b.Height());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            std::uint8_t* d = p.ScanLine(y) + x * 3;
            const TColor32 c = b.Pixel(x, y);
            d[0] = std::uint8_t(BlueOf(c));
            d[1] = std::uint8_t(GreenOf(c));
            d[2] = std::uint8_t(RedOf(c));
        }
    return p;
}

// ---- ours ----------------------------------------------------------------------

template <class Op> void InPlace(benchmark::State& state, Op op) {
    // Each iteration applies op to the result of the one before, so the effect compounds on an
    // already processed picture. The items count is pixels, so the reported rate is pixels per
    // second.
    TBitmap32 work = Photo();
    work.Bits(); // own copy before timing
    for (auto _ : state) {
        op(work);
        benchmark::DoNotOptimize(work.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_HSL(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 1000, 2000, 1500, TPixelEffect::HSL); });
}
void BM_Contrast(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 60, 0, 0, TPixelEffect::Contrast); });
}
void BM_Gamma(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 1.5, 0, 0, TPixelEffect::Gamma); });
}
void BM_RGB(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 10, -10, 20, TPixelEffect::RGB); });
}
void BM_Grayscale(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 0, 0, 0, TPixelEffect::Grayscale); });
}
void BM_ColorNoise(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { ApplyPixelEffect(b, 40, 0, 0, TPixelEffect::ColorNoise); });
}
void BM_Convolve3x3(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { Convolve3x3(b, Kernel3Entry(7)); });
}
void BM_Convolve5x5(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { Convolve5x5(b, Kernel5Entry(5)); });
}
void BM_TentBlur3(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { TentBlur(b, 3.0f); });
}
void BM_FreeRotate30(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { FreeRotate(b, 0x00FFFFFFu, 30.0f); });
}
void BM_Rotate90(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { Rotate90(b); });
}

void BM_GBlur3(benchmark::State& state) {
    // Processed in place like InPlace does, but on the 24-bit copy.
    TPicture work = Photo24();
    for (auto _ : state) {
        GBlur(work, 3.0);
        benchmark::DoNotOptimize(work.Data.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_GBlurColours3(benchmark::State& s) {
    InPlace(s, [](TBitmap32& b) { GBlurColours(b, 3.0); });
}

void BM_LanczosResize(benchmark::State& state) {
    // The two arguments are the output width and height.
    const int w = int(state.range(0)), h = int(state.range(1));
    const TBitmap32& src = Photo();
    // Each iteration resamples the unchanged source into a new bitmap. The items count uses the
    // source's pixels, so the rates of the three sizes can be compared.
    for (auto _ : state) {
        TBitmap32 out = Resample(src, w, h, TResizeFilter::Lanczos);
        benchmark::DoNotOptimize(out.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Optimize(benchmark::State& state) {
    // Made once outside the loop and captured by reference, so any state it keeps between calls
    // carries over from one iteration to the next.
    TEdgePreservingDenoiser optimizer;
    InPlace(state, [&](TBitmap32& b) { optimizer.Optimize(b); });
}

// UseRealTime makes the Time column and the choice of iteration count follow wall time, which
// suits multithreaded effects.
BENCHMARK(BM_HSL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RGB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Grayscale)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ColorNoise)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Convolve3x3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Convolve5x5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TentBlur3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GBlur3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GBlurColours3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// Outputs of 3000 × 2000, 1500 × 1000 and 1920 × 1080.
BENCHMARK(BM_LanczosResize)
    ->Args({kWidth / 2, kHeight / 2})
    ->Args({kWidth / 4, kHeight / 4})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_FreeRotate30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// Fixed at two iterations.
BENCHMARK(BM_Optimize)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

// ---- libvips and ImageMagick -----------------------------------------------------

class TWorkFolder {
public:
    // mkdtemp replaces the XXXXXX in the string's buffer with a unique name and creates the
    // folder. On failure path_ stays empty, Ok() is false and no program benchmarks are
    // registered.
    TWorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vz-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TWorkFolder() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Only joins the name to the folder path; it creates nothing.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    bool Ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

// Returns the first candidate that is executable, so order sets preference. Returns an empty
// string when none is, and BM_Tool turns that into a skip.
std::string FindProgram(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates)
        if (::access(c, X_OK) == 0) return c;
    return {};
}

// Writes a binary PPM: the P6 header, then red, green and blue bytes per pixel. One row buffer of
// width × 3 = 18,000 bytes is reused for every row.
void WritePpm(const std::string& fileName) {
    const TBitmap32& b = Photo();
    std::ofstream out(fileName, std::ios::binary);
    out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(b.Width()) * 3);
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 c = b.Pixel(x, y);
            row[x * 3] = char(RedOf(c));
            row[x * 3 + 1] = char(GreenOf(c));
            row[x * 3 + 2] = char(BlueOf(c));
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// Each iteration runs the commands in order; the time is their total wall time,
// the counter cpu_ms their total processor time (all their threads).
void BM_Program(benchmark::State& state, std::vector<std::vector<std::string>> commands) {
    // Summed over all iterations. kAvgIterations divides it by the iteration count, so three
    // iterations totalling 1.5 s of processor time report 500 ms.
    double cpu = 0;
    for (auto _ : state) {
        // The measured span includes starting each program, which the copy rows are there to
        // subtract. With UseManualTime this span becomes the reported iteration time.
        const auto start = std::chrono::steady_clock::now();
        for (const auto& command : commands) {
            const vz::bench::TRunResult run = vz::bench::RunProgram(command);
            const double used = run.CpuSeconds;
            if (!run.Ok) {
                // The message uses command[0] and command[1], so every command needs at least two
                // words; all registered ones have.
                state.SkipWithError(("failed: " + command[0] + " " + command[1]).c_str());
                return;
            }
            cpu += used;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}

// The input files of the programs, made on first use so that runs of our own
// benchmarks alone do not wait for them.
struct TProgramInputs {
    std::string Vips, Magick;     // the programs, empty when missing
    std::string VipsIn, MagickIn; // the picture in each tool's uncompressed format
};

const TProgramInputs& ProgramInputs(const TWorkFolder& folder) {
    // Built once by the first caller and kept in a static; a folder passed on later calls is not
    // used. A tool counts as available only when converting the PPM into its own format succeeded.
    static const TProgramInputs inputs = [&] {
        TProgramInputs in;
        const std::string vips = FindProgram({"/usr/bin/vips", "/usr/local/bin/vips"});
        // ImageMagick's own program, not a wrapper in front of it.
        const std::string magick = FindProgram({"/usr/bin/convert-im6.q16", "/usr/bin/convert"});
        const std::string ppm = folder.File("in.ppm");
        WritePpm(ppm);
        if (!vips.empty() && vz::bench::RunProgram({vips, "copy", ppm, folder.File("in.v")}).Ok) {
            in.Vips = vips;
            in.VipsIn = folder.File("in.v");
        }
        if (!magick.empty() && vz::bench::RunProgram({magick, ppm, folder.File("in.mpc")}).Ok) {
            in.Magick = magick;
            in.MagickIn = folder.File("in.mpc");
        }
        // Only the converted files are used after this, so the PPM is removed.
        std::filesystem::remove(ppm);
        return in;
    }();
    return inputs;
}

// A program run: the words, with "VIPS", "MAGICK", "IN:v", "IN:mpc" replaced at run time.
void BM_Tool(benchmark::State& state, const TWorkFolder* folder,
             std::vector<std::vector<std::string>> commands) {
    const TProgramInputs& in = ProgramInputs(*folder);
    // The commands are this call's own copy, so the substitution does not change what was
    // registered. A missing tool leaves its placeholder empty, and the empty-word check skips the
    // benchmark. For example, without vips, "VIPS" becomes "" and the run is skipped.
    for (auto& command : commands)
        for (auto& word : command) {
            if (word == "VIPS") word = in.Vips;
            if (word == "MAGICK") word = in.Magick;
            if (word == "IN:v") word = in.VipsIn;
            if (word == "IN:mpc") word = in.MagickIn;
            if (word.empty()) {
                state.SkipWithError("program not installed");
                return;
            }
        }
    BM_Program(state, commands);
}

// The benchmarks keep a pointer to folder, so it must outlive RunSpecifiedBenchmarks; main keeps
// it alive that long. Manual time takes the wall time that BM_Program sets.
void RegisterPrograms(const TWorkFolder& folder) {
    if (!folder.Ok()) return;
    auto add = [&folder](const std::string& name, std::vector<std::vector<std::string>> commands) {
        benchmark::RegisterBenchmark(name.c_str(), BM_Tool, &folder, commands)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    };
    // The output files are shared by all program benchmarks and overwritten by each run; hsv and
    // hsv2 hold the intermediate results of the three-step colour chain.
    const std::string out = folder.File("out.v"), hsv = folder.File("hsv.v"),
                      hsv2 = folder.File("hsv2.v");
    const std::string mask = folder.File("blur3.mat");
    // A vips matrix file: width 3, height 3, scale 32, offset 0. The weights sum to 8 × 3 + 8 =
    // 32, so dividing by the scale leaves overall brightness unchanged.
    std::ofstream(mask) << "3 3 32 0\n3 3 3\n3 8 3\n3 3 3\n";
    add("vips/copy", {{"VIPS", "copy", "IN:v", out}});
    add("vips/sRGB2HSV+linear+HSV2sRGB",
        {{"VIPS", "sRGB2HSV", "IN:v", hsv},
         {"VIPS", "linear", hsv, hsv2, "1 1.1 1.05", "0", "--uchar"},
         {"VIPS", "HSV2sRGB", hsv2, out}});
    // The leading space keeps -38 from being read as an option flag.
    add("vips/linear(contrast)", {{"VIPS", "linear", "IN:v", out, "1.3", " -38", "--uchar"}});
    // Each quoted word carries one value per band: a gain of 1 for every band and offsets of 10,
    // -10 and 20.
    add("vips/linear(rgb)", {{"VIPS", "linear", "IN:v", out, "1 1 1", "10 -10 20", "--uchar"}});
    add("vips/gamma", {{"VIPS", "gamma", "IN:v", out, "--exponent", "1.5"}});
    add("vips/conv3x3-integer", {{"VIPS", "conv", "IN:v", out, mask, "--precision", "integer"}});
    add("vips/gaussblur3", {{"VIPS", "gaussblur", "IN:v", out, "3"}});
    add("vips/resize0.5-lanczos3",
        {{"VIPS", "resize", "IN:v", out, "0.5", "--kernel", "lanczos3"}});
    add("vips/resize0.25-lanczos3",
        {{"VIPS", "resize", "IN:v", out, "0.25", "--kernel", "lanczos3"}});
    add("vips/rotate30", {{"VIPS", "rotate", "IN:v", out, "30"}});
    add("vips/similarity30", {{"VIPS", "similarity", "IN:v", out, "--angle", "30"}});
    const std::string mpc = folder.File("out.mpc");
    add("magick/copy", {{"MAGICK", "IN:mpc", mpc}});
    add("magick/modulate", {{"MAGICK", "IN:mpc", "-modulate", "110,90,105", mpc}});
    add("magick/brightness-contrast", {{"MAGICK", "IN:mpc", "-brightness-contrast", "10x20", mpc}});
    add("magick/gamma", {{"MAGICK", "IN:mpc", "-gamma", "1.5", mpc}});
    add("magick/evaluate-add(rgb)", {{"MAGICK", "IN:mpc", "-evaluate", "add", "4%", mpc}});
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not consume is reported, and the program exits with
    // 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Lives until main returns; its destructor then removes every input and output file.
    TWorkFolder folder;
    RegisterPrograms(folder);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
