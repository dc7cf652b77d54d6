// Speed of the format registry on a 24-megapixel photo-like picture:
// - loading a JPEG through TFormatDispatcher into the document's TBitmap32, beside djpeg
//   (libjpeg-turbo's own tool) decoding the same file to /dev/null, and beside a
//   plain in-process libjpeg decode;
// - saving the document's 32-bit picture as PNG and as TIFF (LZW), beside
//   ImageMagick's convert writing the same RGBA pixels from a PAM file (whose
//   reading time is measured separately as convert ... null:).
// Rates are in MB of 32-bit pixels per second (the "bytes_per_second" counter).
// Compare the CPU column of in-process benchmarks with the Time column (the child's
// processor time) of the ones that start a program.

#include "BenchSupport.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/PictureMemory.h"
#include "imaging/files/SaveOptionRules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels

// The fixture files, made once in a private temporary folder.
class TFixture {
public:
    TFixture() {
        char pattern[] = "/tmp/vz-images-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        MakePicture();
        std::ofstream(Jpeg(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpegBytes_.data()),
                   std::streamsize(jpegBytes_.size()));
        WritePam();
    }
    ~TFixture() { std::filesystem::remove_all(folder_); }

    std::string Jpeg() const { return folder_ + "/photo.jpg"; }
    std::string Pam() const { return folder_ + "/photo.pam"; }
    std::string Out(const std::string& name) const { return folder_ + "/" + name; }
    const vz::TBitmap32& Bitmap() const { return bitmap_; }
    std::int64_t PixelBytes() const { return std::int64_t(kWidth) * kHeight * 4; }

private:
    // Smooth shading with fine noise and some edges, so that the codecs have about
    // the work a photo gives them.
    void MakePicture() {
        bitmap_.SetSize(kWidth, kHeight);
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            vz::TColor32* row = bitmap_.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const unsigned noise = random() & 15;
                const unsigned r = (x * 200 / kWidth + noise) & 0xFF;
                const unsigned g =
                    (y * 220 / kHeight + noise + ((x / 300 + y / 200) & 1) * 30) & 0xFF;
                const unsigned b = ((x + y) * 180 / (kWidth + kHeight) + noise) & 0xFF;
                row[x] = vz::Color32(r, g, b, 255);
            }
        }
        jpegBytes_ = vz::EncodeJpeg(bitmap_, 90, false);
    }

    void WritePam() {
        std::ofstream out(Pam(), std::ios::binary);
        out << "P7\nWIDTH " << kWidth << "\nHEIGHT " << kHeight
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        std::vector<char> row(std::size_t(kWidth) * 4);
        for (int y = 0; y < kHeight; ++y) {
            const vz::TColor32* s = bitmap_.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                row[4 * x] = char(vz::RedOf(s[x]));
                row[4 * x + 1] = char(vz::GreenOf(s[x]));
                row[4 * x + 2] = char(vz::BlueOf(s[x]));
                row[4 * x + 3] = char(vz::AlphaOf(s[x]));
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }

    std::string folder_;
    vz::TBitmap32 bitmap_;
    std::vector<std::uint8_t> jpegBytes_;
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// The machine running the benchmarks may be shared, so every measurement reports
// processor time: the benchmark's own CPU column for work done in this process,
// and the child's processor time (as manual time) for the programs it starts.
void RunTimed(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const vz::bench::TRunResult run = vz::bench::RunProgram(args);
        if (!run.Ok) {
            state.SkipWithError("program failed");
            break;
        }
        state.SetIterationTime(run.CpuSeconds);
    }
}

void BM_LoadJpegIntoBitmap(benchmark::State& state) {
    const std::string file = Fixture().Jpeg();
    for (auto _ : state) {
        vz::TFormatDispatcher images;
        vz::TBitmap32 bitmap;
        if (!vz::LoadBitmap32(images, file, bitmap)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void BM_Djpeg(benchmark::State& state) {
    RunTimed(state, {"/usr/bin/djpeg", "-outfile", "/dev/null", Fixture().Jpeg()});
}

// The plain libjpeg-turbo API decoding the same file to RGB rows, for reference.
void BM_PlainLibjpegDecode(benchmark::State& state) {
    std::ifstream in(Fixture().Jpeg(), std::ios::binary);
    const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * kWidth * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void SaveThroughRegistry(benchmark::State& state, const std::string& name) {
    vz::TFormatDispatcher images;
    images.SetBitmap(Fixture().Bitmap());
    images.AskSaveOptions = false;
    images.SetSaveOptions(vz::DefaultSaveOptions()); // TIFF: LZW with alpha
    const std::string out = Fixture().Out(name);
    for (auto _ : state)
        images.SaveImage(out);
    state.SetBytesProcessed(state.iterations() * Fixture().PixelBytes());
}

void BM_SavePng(benchmark::State& state) {
    SaveThroughRegistry(state, "ours.png");
}
void BM_SaveTiffLzw(benchmark::State& state) {
    SaveThroughRegistry(state, "ours.tif");
}

void RunConvert(benchmark::State& state, const std::vector<std::string>& args) {
    RunTimed(state, args);
    state.SetBytesProcessed(state.iterations() * Fixture().PixelBytes());
}

// ImageMagick itself (not a wrapper that may come first on the PATH).
const char* const kConvert = "/usr/bin/convert";

void BM_ConvertReadPamOnly(benchmark::State& state) {
    RunConvert(state, {kConvert, Fixture().Pam(), "null:"});
}
void BM_ConvertPng(benchmark::State& state) {
    RunConvert(state, {kConvert, Fixture().Pam(), Fixture().Out("magick.png")});
}
void BM_ConvertTiffLzw(benchmark::State& state) {
    RunConvert(state, {kConvert, Fixture().Pam(), "-compress", "LZW", Fixture().Out("magick.tif")});
}

BENCHMARK(BM_LoadJpegIntoBitmap)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->MinTime(3)->UseManualTime();
BENCHMARK(BM_PlainLibjpegDecode)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTiffLzw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertReadPamOnly)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConvertPng)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConvertTiffLzw)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    // As the programs do at start.
    vz::KeepPictureMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
