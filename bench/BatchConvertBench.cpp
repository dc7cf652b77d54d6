// Speed of batch conversion: N twelve-megapixel JPEGs (made here, photo-like) to
// PNG and to ADA through the converter the Batch Convert dialog runs (the next file
// is decoded while the current one is encoded), beside GraphicsMagick's and
// ImageMagick's mogrify converting the same files to PNG. Every benchmark reports
// wall-clock time for the whole batch (all benchmarks use real time), and the
// "files_per_second" counter. VZ_BATCH_FILES sets N (default 20).

#include "BenchSupport.h"
#include "imaging/files/BatchConverter.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/SaveOptionRules.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
    return count > 0 ? count : 20;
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
        // One picture per four files keeps the set-up short; the files still differ
        // in their encoded bytes only where the pictures differ.
        for (int i = 0; i < count_; ++i) {
            if (i % 4 == 0) bytes_ = vz::EncodeJpeg(Photo(unsigned(i)), 90, false);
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
    std::string Output() const {
        const std::string out = folder_ + "/out";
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

} // namespace

BENCHMARK(BM_ConvertToPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertToAda)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GraphicsMagickMogrifyPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImageMagickMogrifyPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
