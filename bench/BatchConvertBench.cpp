// Speed of batch conversion: N twelve-megapixel JPEGs (made here, photo-like) to
// PNG and to ADA through the converter the Batch Convert dialog runs (one worker
// per core), beside GraphicsMagick's and ImageMagick's mogrify converting the same
// files to PNG. Every benchmark reports wall-clock time for the whole batch (all
// benchmarks use real time), and the "files_per_second" counter. VZ_BATCH_FILES
// sets N (default 8).
//
// BM_CliBatchVsGmMogrify runs the whole programs in pairs, alternating which goes
// first: `vistello-cli batch OUT png FILES...` and `gm mogrify -output-directory
// OUT2 -format png FILES...`. Its "ratio" counter is the median of the pairs'
// ours / gm wall-clock times, "size_ratio" ours / gm in bytes written,
// "load_before" and "load_after" the one-minute load average around the pairs
// (the machine's load is printed too). Run alone:
//   build/bin/batch_convert_bench --benchmark_filter=CliBatch

#include "BenchSupport.h"
#include "imaging/files/BatchConverter.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/SaveOptionRules.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000; // 12 megapixels

int FileCount() {
    const char* text = std::getenv("VZ_BATCH_FILES");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 8;
}

// Smooth shapes with grain, like a photograph; each file a little different.
vz::TBitmap32 Photo(unsigned seed) {
    vz::TBitmap32 bitmap(kWidth, kHeight);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < kHeight; ++y) {
        vz::TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const double r = 128 + 90 * std::sin((x + seed * 13) * 0.004) * std::cos(y * 0.003);
            const double g = 110 + 80 * std::sin((x + y) * 0.002 + seed);
            const double b = 100 + 70 * std::cos(y * 0.005 - x * 0.001);
            auto channel = [&](double v) {
                return unsigned(std::clamp(int(v) + grain(random), 0, 255));
            };
            line[x] = vz::Color32(channel(r), channel(g), channel(b));
        }
    }
    return bitmap;
}

class TFixture {
public:
    TFixture() : count_(FileCount()) {
        char pattern[] = "/tmp/vz-batch-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directories(folder_ + "/in");
        for (int i = 0; i < count_; ++i) {
            bytes_ = vz::EncodeJpeg(Photo(unsigned(i)), 90, false);
            std::ofstream(Source(i), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes_.data()),
                       std::streamsize(bytes_.size()));
        }
    }
    ~TFixture() { fs::remove_all(folder_); }

    int Count() const { return count_; }
    std::string Source(int i) const { return folder_ + "/in/photo" + std::to_string(i) + ".jpg"; }
    std::vector<std::string> Sources() const {
        std::vector<std::string> sources;
        for (int i = 0; i < count_; ++i)
            sources.push_back(Source(i));
        return sources;
    }
    // An empty output folder.
    std::string Output(const std::string& name = "out") const {
        const std::string out = folder_ + "/" + name;
        fs::remove_all(out);
        fs::create_directories(out);
        return out;
    }

private:
    int count_;
    std::string folder_;
    std::vector<std::uint8_t> bytes_;
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void Convert(benchmark::State& state, const std::string& extension) {
    TFixture& fixture = Fixture();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& source : fixture.Sources())
        entries.emplace_back(fs::path(source).filename().string(), source);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = fixture.Output();
        state.ResumeTiming();
        vz::TBatchConverter converter(vz::PlanConversion(entries, out, extension),
                                      vz::DefaultSaveOptions());
        bool failed = false;
        while (!converter.Finished())
            failed |= !converter.Step().Ok();
        if (failed) {
            state.SkipWithError("a file failed");
            break;
        }
    }
    state.counters["files_per_second"] = benchmark::Counter(
        double(fixture.Count()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ConvertToPng(benchmark::State& state) {
    Convert(state, ".png");
}

void BM_ConvertToAda(benchmark::State& state) {
    Convert(state, ".ada");
}

void Mogrify(benchmark::State& state, std::vector<std::string> command,
             const std::string& outputOption) {
    TFixture& fixture = Fixture();
    if (!fs::exists(command.front())) {
        state.SkipWithError(("not installed: " + command.front()).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> args = command;
        args.push_back(outputOption);
        args.push_back(fixture.Output());
        args.push_back("-format");
        args.push_back("png");
        // Names relative to the sources' folder, so that GraphicsMagick does not
        // rebuild their absolute paths inside the output folder.
        for (const std::string& source : fixture.Sources())
            args.push_back(fs::path(source).filename().string());
        const std::string folder = fs::path(fixture.Source(0)).parent_path().string();
        state.ResumeTiming();
        if (!vz::bench::RunProgram(args, {}, folder).Ok) {
            state.SkipWithError("mogrify failed");
            break;
        }
    }
    state.counters["files_per_second"] = benchmark::Counter(
        double(fixture.Count()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GraphicsMagickMogrifyPng(benchmark::State& state) {
    Mogrify(state, {"/usr/bin/gm", "mogrify"}, "-output-directory");
}

void BM_ImageMagickMogrifyPng(benchmark::State& state) {
    Mogrify(state, {"/usr/bin/mogrify"}, "-path");
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

std::string LoadLine() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

std::uintmax_t FolderBytes(const std::string& folder) {
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

// Wall-clock seconds of one run, or a negative number when it failed.
double TimedRun(const std::vector<std::string>& args, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = vz::bench::RunProgram(args, {}, folder).Ok;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_CliBatchVsGmMogrify(benchmark::State& state) {
    TFixture& fixture = Fixture();
    const std::string cli = std::string(VZ_BIN_DIR) + "/vistello-cli";
    const std::string gm = "/usr/bin/gm";
    for (const std::string& program : {cli, gm})
        if (!fs::exists(program)) {
            state.SkipWithError(("not installed: " + program).c_str());
            return;
        }
    // Both programs get the same relative names from the sources' folder.
    const std::string folder = fs::path(fixture.Source(0)).parent_path().string();
    std::vector<std::string> names;
    for (const std::string& source : fixture.Sources())
        names.push_back(fs::path(source).filename().string());
    const std::string ours = fixture.Output("ours");
    const std::string peer = fixture.Output("gm");
    std::vector<std::string> oursArgs{cli, "batch", ours, "png"};
    oursArgs.insert(oursArgs.end(), names.begin(), names.end());
    std::vector<std::string> peerArgs{gm, "mogrify", "-output-directory", peer, "-format", "png"};
    peerArgs.insert(peerArgs.end(), names.begin(), names.end());

    const double loadBefore = LoadAverage();
    std::fprintf(stderr, "load before: %s\n", LoadLine().c_str());
    std::vector<double> ratios, oursSeconds, peerSeconds;
    for (auto _ : state) {
        const bool oursFirst = ratios.size() % 2 == 0;
        double a = 0, b = 0;
        if (oursFirst) {
            a = TimedRun(oursArgs, folder);
            b = TimedRun(peerArgs, folder);
        } else {
            b = TimedRun(peerArgs, folder);
            a = TimedRun(oursArgs, folder);
        }
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "vistello-cli batch failed" : "gm mogrify failed");
            return;
        }
        state.SetIterationTime(a);
        ratios.push_back(a / b);
        oursSeconds.push_back(a);
        peerSeconds.push_back(b);
    }
    std::fprintf(stderr, "load after: %s\n", LoadLine().c_str());
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_s"] = Median(oursSeconds);
    state.counters["gm_s"] = Median(peerSeconds);
    state.counters["size_ratio"] = double(FolderBytes(ours)) / double(FolderBytes(peer));
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
    state.counters["files"] = fixture.Count();
}

} // namespace

BENCHMARK(BM_ConvertToPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertToAda)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GraphicsMagickMogrifyPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CliBatchVsGmMogrify)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ImageMagickMogrifyPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
