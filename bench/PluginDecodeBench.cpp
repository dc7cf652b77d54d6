// The codec plug-ins' readers on a twelve-megapixel file beside each library's own
// command-line decoder, measured in the same run: dwebp (WebP), heif-convert (HEIC),
// djxl (JPEG XL) and dcraw_emu (a DNG made by the tests' DNG writer, camera white
// balance, sRGB, 8 bits). The tools write their cheapest output format to /dev/shm
// (or $TMPDIR); the plug-ins read the file and hand over the picture. Then the DNG's
// album thumbnail through its embedded preview (1600 x 1200), to set against its full
// decode. The files are made once into $TMPDIR/vz-plugin-bench/.

#include "BenchSupport.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/PngFormat.h"
#include "support/Bytes.h"
#include "support/DngMaker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4000, kHeight = 3000;

std::string Folder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/vz-plugin-bench";
    fs::create_directories(folder);
    return folder;
}

std::string OutputFolder() {
    return fs::is_directory("/dev/shm") ? "/dev/shm" : Folder();
}

const vz::TImagePlugins& Plugins() {
    static const vz::TImagePlugins plugins(VZ_BIN_DIR);
    return plugins;
}

// The twelve-megapixel photo as PNG, the encoders' input.
std::string PhotoPng() {
    const std::string png = Folder() + "/photo.png";
    if (fs::exists(png)) return png;
    const vz::TBitmap32& photo = vz::bench::GradientPhoto();
    vz::TPicture picture;
    picture.SetSize(vz::TPixelFormat::Bit24, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const vz::TColor32 c = photo.ScanLine(y)[x];
            std::uint8_t* p = picture.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(vz::BlueOf(c));
            p[1] = std::uint8_t(vz::GreenOf(c));
            p[2] = std::uint8_t(vz::RedOf(c));
        }
    vz::WritePng(png, picture);
    return png;
}

// The file of a format, encoded once by the library's own encoder.
std::string Encoded(const std::string& name, const std::vector<std::string>& encoder) {
    const std::string file = Folder() + "/" + name;
    if (fs::exists(file)) return file;
    std::vector<std::string> args;
    for (const std::string& a : encoder)
        args.push_back(a == "IN" ? PhotoPng() : a == "OUT" ? file : a);
    if (!vz::bench::RunProgram(args).Ok) fs::remove(file);
    return file;
}

// A DNG of the photo's light behind an RGGB pattern.
std::string Dng() {
    const std::string file = Folder() + "/photo.dng";
    if (fs::exists(file)) return file;
    const vz::TBitmap32& photo = vz::bench::GradientPhoto();
    vz::test::TDngScene scene;
    scene.Width = kWidth;
    scene.Height = kHeight;
    scene.Light = [&photo](int x, int y, double rgb[3]) {
        const vz::TColor32 c = photo.ScanLine(y)[x];
        rgb[0] = std::pow(vz::RedOf(c) / 255.0, 2.2);
        rgb[1] = std::pow(vz::GreenOf(c) / 255.0, 2.2);
        rgb[2] = std::pow(vz::BlueOf(c) / 255.0, 2.2);
    };
    // A camera's preview: about two megapixels.
    scene.PreviewWidth = 1600;
    scene.PreviewHeight = 1200;
    vz::test::WriteBytes(file, vz::test::MakeDng(scene));
    return file;
}

struct TFormat {
    std::string File;
    std::string Extension;
    std::vector<std::string> Decoder; // "IN" and "OUT" stand for the files
    std::string OutName;
};

const TFormat& Format(int index) {
    static const TFormat formats[] = {
        {Encoded("photo.webp", {"cwebp", "-quiet", "-q", "90", "IN", "-o", "OUT"}),
         "WEBP",
         {"dwebp", "-quiet", "IN", "-ppm", "-o", "OUT"},
         "vz-bench.ppm"},
        {Encoded("photo.heic", {"heif-enc", "-q", "85", "IN", "-o", "OUT"}),
         "HEIC",
         {"heif-convert", "IN", "OUT"},
         "vz-bench.y4m"},
        {Encoded("photo.jxl", {"cjxl", "-d", "1", "IN", "OUT"}),
         "JXL",
         {"djxl", "IN", "OUT"},
         "vz-bench.ppm"},
        {Dng(), "DNG", {"dcraw_emu", "-w", "-Z", "OUT", "IN"}, "vz-bench-dng.ppm"},
    };
    return formats[index];
}

const char* const kNames[] = {"WebP", "HEIC", "JPEG_XL", "DNG"};

void PluginRead(benchmark::State& state) {
    const TFormat& format = Format(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    if (!fs::exists(format.File) || !Plugins().CanLoad(format.Extension)) {
        state.SkipWithError("no file or no plug-in");
        return;
    }
    for (auto _ : state) {
        vz::TPicture picture;
        Plugins().Load(format.File, format.Extension, picture);
        benchmark::DoNotOptimize(picture.Data.data());
    }
}

void LibraryTool(benchmark::State& state) {
    const TFormat& format = Format(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const std::string out = OutputFolder() + "/" + format.OutName;
    std::vector<std::string> args;
    for (const std::string& a : format.Decoder)
        args.push_back(a == "IN" ? format.File : a == "OUT" ? out : a);
    for (auto _ : state) {
        if (!vz::bench::RunProgram(args).Ok) {
            state.SkipWithError("the tool failed or is missing");
            break;
        }
    }
    fs::remove(out);
}

// The album's thumbnail of the DNG through its embedded preview, against the full
// decode above.
void RawThumbnailFromPreview(benchmark::State& state) {
    const TFormat& format = Format(3);
    if (!Plugins().CanLoad("DNG")) {
        state.SkipWithError("no plug-in");
        return;
    }
    for (auto _ : state) {
        vz::TPicture picture;
        Plugins().Load(format.File, "DNG", picture, "thumbnail=130");
        if (picture.Width != 1600) state.SkipWithError("not the preview");
        benchmark::DoNotOptimize(picture.Data.data());
    }
}

// Interleaved, so that each pair shares the machine's load of the moment.
BENCHMARK(PluginRead)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LibraryTool)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PluginRead)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LibraryTool)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PluginRead)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LibraryTool)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PluginRead)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LibraryTool)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(RawThumbnailFromPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
