// The Gaussian blur of radius 3 as a whole program on a 24-megapixel picture:
// `vistello-cli effect IN OUT gblur 3` beside `vips gaussblur IN OUT 3 --min-ampl 0.02`,
// each less its own plain copy (`vistello-cli convert IN OUT`, `vips copy IN OUT`),
// so that what remains is the operation. Ours reads and writes BMP, vips its own
// uncompressed format (.v): the fastest lossless file of each. Every round runs the
// four programs once, in an order that alternates from round to round; the
// counters are the medians in milliseconds and
//   ratio = (ours - our copy) / (vips - vips copy),
// at most 1 when ours is at least as fast (cpu_ratio: the same with processor
// time). `load` and `load_after` are the first figure of /proc/loadavg before and
// after the rounds. Run:
//
//   build/bin/gauss_blur_bench

#include "BenchSupport.h"
#include "imaging/files/FormatDispatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kVips = "/usr/bin/vips";

// A private temporary folder with the input files, made once.
class TFixture {
public:
    TFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vz-gblur-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        vz::TFormatDispatcher images;
        images.SetBitmap(vz::bench::GradientPhoto());
        images.AskSaveOptions = false;
        if (!images.SaveImage(File("in.bmp"))) return;
        WritePpm(File("in.ppm"));
        vipsOk_ = ::access(kVips, X_OK) == 0 &&
                  vz::bench::RunProgram({kVips, "copy", File("in.ppm"), File("in.v")}).Ok;
        std::filesystem::remove(File("in.ppm"));
        ok_ = true;
    }
    ~TFixture() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TFixture(const TFixture&) = delete;
    TFixture& operator=(const TFixture&) = delete;

    bool Ok() const { return ok_; }
    bool VipsOk() const { return vipsOk_; }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

private:
    static void WritePpm(const std::string& fileName) {
        const vz::TBitmap32& b = vz::bench::GradientPhoto();
        std::ofstream out(fileName, std::ios::binary);
        out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
        std::vector<char> row(static_cast<std::size_t>(b.Width()) * 3);
        for (int y = 0; y < b.Height(); ++y) {
            const vz::TColor32* pixels = b.ScanLine(y);
            for (int x = 0; x < b.Width(); ++x) {
                row[x * 3] = char(vz::RedOf(pixels[x]));
                row[x * 3 + 1] = char(vz::GreenOf(pixels[x]));
                row[x * 3 + 2] = char(vz::BlueOf(pixels[x]));
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }

    std::filesystem::path folder_;
    bool ok_ = false, vipsOk_ = false;
};

double LoadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TTimes {
    double Wall = -1; // seconds, negative when the program failed
    double Cpu = 0;   // processor seconds of all its threads
};

TTimes TimedRun(const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const vz::bench::TRunResult run = vz::bench::RunProgram(command);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {run.Ok ? seconds : -1.0, run.CpuSeconds};
}

void BM_GBlur3VsVips(benchmark::State& state) {
    static const TFixture fixture;
    if (!fixture.Ok() || !fixture.VipsOk()) {
        state.SkipWithError("no input files, or vips missing");
        return;
    }
    const std::string cli = std::string(VZ_BIN_DIR) + "/vistello-cli";
    const std::array<std::vector<std::string>, 4> commands = {{
        {cli, "effect", fixture.File("in.bmp"), fixture.File("out.bmp"), "gblur", "3"},
        {cli, "convert", fixture.File("in.bmp"), fixture.File("out.bmp")},
        {kVips, "gaussblur", fixture.File("in.v"), fixture.File("out.v"), "3", "--min-ampl",
         "0.02"},
        {kVips, "copy", fixture.File("in.v"), fixture.File("out.v")},
    }};
    const double load = LoadAverage();
    for (const auto& command : commands) // warm the page cache and the programs' libraries
        if (TimedRun(command).Wall < 0) {
            state.SkipWithError(("failed: " + command[0] + " " + command[1]).c_str());
            return;
        }
    std::array<std::vector<double>, 4> times, cpu;
    int round = 0;
    for (auto _ : state) {
        double ours = 0;
        for (int k = 0; k < 4; ++k) {
            // Ours first in even rounds, vips first in odd ones.
            const int i = round % 2 == 0 ? k : (k + 2) % 4;
            const TTimes t = TimedRun(commands[std::size_t(i)]);
            if (t.Wall < 0) {
                state.SkipWithError(("failed: " + commands[std::size_t(i)][1]).c_str());
                return;
            }
            times[std::size_t(i)].push_back(t.Wall);
            cpu[std::size_t(i)].push_back(t.Cpu);
            if (i == 0) ours = t.Wall;
        }
        state.SetIterationTime(ours);
        ++round;
    }
    const double oursBlur = Median(times[0]), oursCopy = Median(times[1]),
                 vipsBlur = Median(times[2]), vipsCopy = Median(times[3]);
    state.counters["ours_ms"] = oursBlur * 1000;
    state.counters["ours_copy_ms"] = oursCopy * 1000;
    state.counters["vips_ms"] = vipsBlur * 1000;
    state.counters["vips_copy_ms"] = vipsCopy * 1000;
    state.counters["ratio"] = (oursBlur - oursCopy) / (vipsBlur - vipsCopy);
    // The same for processor time, which a busy machine disturbs less.
    state.counters["cpu_ratio"] =
        (Median(cpu[0]) - Median(cpu[1])) / (Median(cpu[2]) - Median(cpu[3]));
    state.counters["load"] = load;
    state.counters["load_after"] = LoadAverage();
}

BENCHMARK(BM_GBlur3VsVips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace

BENCHMARK_MAIN();
