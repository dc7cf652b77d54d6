// Speed of ADA files on a 24-megapixel photo-like picture, written and read in each
// codec through the same routines the program uses (WriteAda / ReadAda), beside:
// - zlib level 9 in this process and `gzip -9` / `gzip -d` on the same pixel stream
//   (the RGB stream that codecs 2 and 3 store), for codecs 2 and 3;
// - libjpeg-turbo's `cjpeg -quality 90` and `djpeg` on the same pixels, for codec 5.
// Rates are MB of 24-bit pixel stream per second (the "bytes_per_second" counter).
// Every figure is processor time: the CPU column for work in this process, the child's
// processor time (reported as manual time) for the programs started.

#include "BenchSupport.h"
#include "imaging/files/AdaFormat.h"
#include "imaging/files/AdaPixelStream.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/PictureMemory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <zlib.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels

vz::TSaveOptions OptionsFor(int codec) {
    vz::TSaveOptions o;
    const int model = codec == 2 || codec == 3 ? 3 : 6; // RGB, YCbCr
    o.AdaHeader[0] = std::uint8_t(codec);
    o.AdaHeader[36] = std::uint8_t(model);
    o.AdaHeader[44] = 8;
    o.JpegQuality = 90;
    return o;
}

// The fixture files, made once in a private temporary folder.
class TFixture {
public:
    TFixture() {
        vz::KeepPictureMemoryForReuse(); // as the programs do at start
        char pattern[] = "/tmp/vz-ada-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        MakePicture();
        stream_ = vz::EncodePixelStream(picture_, vz::kAdaRGB);
        Write(File("stream.raw"), stream_);
        WriteGzip(File("stream.gz"), stream_);
        Write(File("photo.jpg"), vz::EncodeJpeg(picture_, 90, false));
        WritePpm();
        for (int codec : {2, 3, 4, 5}) {
            vz::TPicture copy = picture_;
            vz::WriteAda(Ada(codec), copy, OptionsFor(codec));
        }
    }
    ~TFixture() { std::filesystem::remove_all(folder_); }

    std::string File(const std::string& name) const { return folder_ + "/" + name; }
    std::string Ada(int codec) const { return File("codec" + std::to_string(codec) + ".ada"); }
    const vz::TPicture& Picture() const { return picture_; }
    const std::vector<std::uint8_t>& Stream() const { return stream_; }
    std::int64_t StreamBytes() const { return std::int64_t(stream_.size()); }

private:
    // Smooth shading with fine noise and some edges, so that the codecs have about
    // the work a photo gives them. 32-bit, as the document hands pictures over.
    void MakePicture() {
        picture_.SetSize(vz::TPixelFormat::Bit32, kWidth, kHeight);
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* d = picture_.ScanLine(y);
            for (int x = 0; x < kWidth; ++x, d += 4) {
                const unsigned noise = random() & 15;
                d[2] = std::uint8_t(x * 200 / kWidth + noise);
                d[1] = std::uint8_t(y * 220 / kHeight + noise + ((x / 300 + y / 200) & 1) * 30);
                d[0] = std::uint8_t((x + y) * 180 / (kWidth + kHeight) + noise);
                d[3] = 255;
            }
        }
    }

    static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static void WriteGzip(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        gzFile out = gzopen(name.c_str(), "wb9");
        gzwrite(out, bytes.data(), unsigned(bytes.size()));
        gzclose(out);
    }

    void WritePpm() {
        std::ofstream out(File("photo.ppm"), std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        std::vector<char> row(std::size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* s = picture_.ScanLine(y);
            for (int x = 0; x < kWidth; ++x, s += 4) {
                row[3 * x] = char(s[2]);
                row[3 * x + 1] = char(s[1]);
                row[3 * x + 2] = char(s[0]);
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }

    std::string folder_;
    vz::TPicture picture_;
    std::vector<std::uint8_t> stream_;
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void RunTimed(benchmark::State& state, const std::vector<std::string>& args,
              const std::string& input) {
    for (auto _ : state) {
        const vz::bench::TRunResult run = vz::bench::RunProgram(args, input);
        if (!run.Ok) {
            state.SkipWithError("program failed");
            break;
        }
        state.SetIterationTime(run.CpuSeconds);
    }
    state.SetBytesProcessed(state.iterations() * Fixture().StreamBytes());
}

void BM_WriteAda(benchmark::State& state) {
    const int codec = int(state.range(0));
    const std::string file = Fixture().File("out.ada");
    vz::TPicture picture = Fixture().Picture(); // the writer leaves it as it is
    for (auto _ : state)
        vz::WriteAda(file, picture, OptionsFor(codec));
    state.SetBytesProcessed(state.iterations() * Fixture().StreamBytes());
}

void BM_ReadAda(benchmark::State& state) {
    const std::string file = Fixture().Ada(int(state.range(0)));
    for (auto _ : state) {
        vz::TPicture picture;
        vz::ReadAda(file, picture);
        benchmark::DoNotOptimize(picture.Data.data());
    }
    state.SetBytesProcessed(state.iterations() * Fixture().StreamBytes());
}

void BM_ZlibLevel9(benchmark::State& state) {
    const std::vector<std::uint8_t>& stream = Fixture().Stream();
    std::vector<std::uint8_t> out(compressBound(uLong(stream.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, stream.data(), uLong(stream.size()), 9);
    }
    state.SetBytesProcessed(state.iterations() * Fixture().StreamBytes());
}

void BM_Gzip9(benchmark::State& state) {
    RunTimed(state, {"gzip", "-9", "-c"}, Fixture().File("stream.raw"));
}

void BM_Gunzip(benchmark::State& state) {
    RunTimed(state, {"gzip", "-d", "-c"}, Fixture().File("stream.gz"));
}

void BM_Cjpeg(benchmark::State& state) {
    RunTimed(state, {"cjpeg", "-quality", "90"}, Fixture().File("photo.ppm"));
}

// The same encoder and settings as the codec 5 entry, decoded by djpeg.
void BM_Djpeg(benchmark::State& state) {
    RunTimed(state, {"djpeg"}, Fixture().File("photo.jpg"));
}

} // namespace

BENCHMARK(BM_WriteAda)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadAda)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibLevel9)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Gzip9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Gunzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Djpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
