// Album thumbnails of 200 twelve-megapixel JPEG photos at 130 pixels, whole
// process: `vistello-cli thumbs` (its workers on every core) against vipsthumbnail
// and GraphicsMagick's `mogrify -thumbnail`, each run as one command over the
// folder. Two folders of the same photos: "camera" ones carry the 160 x 120 EXIF
// thumbnail cameras write, "plain" ones none (every thumbnail is then a scaled
// decode). Each round runs ours and both peers, in turn; the counter `ratio` is the
// median over the rounds of (the faster peer's time / ours): above 1 we are faster.
// The "Busy" variants keep one core busy with a shell loop meanwhile. `load` is the
// one-minute load average before the run. Rounds: $VZ_BENCH_ROUNDS (default 5).
// The photos are made once into $TMPDIR/vz-thumbnail-bench-{plain,camera}/.
//
//   build/bench/thumbnail_bench --benchmark_filter=Folder

#include "BenchSupport.h"

#include "imaging/files/JpegFormat.h"
#include "imaging/files/Thumbnail.h"

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kFolderFiles = 200;
constexpr int kThumbSize = 130;
constexpr int kCameraThumbWidth = 160; // what cameras embed for a 4:3 photo
constexpr int kCameraThumbHeight = 120;

// A photo-like picture: smooth colour fields with edges and sensor-like noise, so
// the file is about as large as a camera's (3 to 4 MB at quality 92).
vz::TBitmap32 Photo(unsigned seed) {
    vz::TBitmap32 b(kPhotoWidth, kPhotoHeight);
    std::uint32_t noise = seed * 2654435761u + 1;
    const double fx = 0.0007 + (seed % 7) * 0.0001, fy = 0.0011 + (seed % 5) * 0.0001;
    for (int y = 0; y < kPhotoHeight; ++y) {
        vz::TColor32* row = b.ScanLine(y);
        for (int x = 0; x < kPhotoWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int((noise >> 24) % 29) - 14;
            const bool block = ((x / 400) + (y / 300) + int(seed)) % 3 == 0;
            const double r = 128 + 90 * std::sin(x * fx + seed) + (block ? 30 : 0);
            const double g = 128 + 80 * std::sin(y * fy + x * 0.0003 + seed * 0.5);
            const double bl = 128 + 70 * std::cos((x + y) * 0.0009 + seed) - (block ? 25 : 0);
            const auto c = [n](double v) { return unsigned(std::clamp(int(v) + n, 0, 255)); };
            row[x] = vz::Color32(c(r), c(g), c(bl));
        }
    }
    return b;
}

void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp ? tmp : "/tmp");
}

// The photo with the EXIF block a camera writes: orientation 1 and its 160 x 120
// thumbnail, made from the photo itself.
void WriteCameraCopy(const std::string& plain, const std::string& camera) {
    const vz::TThumbnail small = vz::MakeThumbnail(plain, kCameraThumbWidth, kCameraThumbWidth);
    const std::vector<std::uint8_t> thumbnail = vz::EncodeJpeg(small.Bitmap, 90, false);
    fs::copy_file(plain, camera, fs::copy_options::overwrite_existing);
    auto image = Exiv2::ImageFactory::open(camera);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Vistello bench camera";
    exif["Exif.Image.Orientation"] = std::uint16_t(1);
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
    image->setExifData(exif);
    image->writeMetadata();
}

struct TFolder {
    std::string Path;
    std::vector<std::string> Names; // file names inside Path
};

// The two folders of photos, made on first use.
const TFolder& Photos(bool camera) {
    static const std::pair<TFolder, TFolder> folders = [] {
        TFolder plain{(TempFolder() / "vz-thumbnail-bench-plain").string(), {}};
        TFolder withExif{(TempFolder() / "vz-thumbnail-bench-camera").string(), {}};
        fs::create_directories(plain.Path);
        fs::create_directories(withExif.Path);
        for (int i = 0; i < kFolderFiles; ++i) {
            const std::string name = "photo" + std::to_string(1000 + i) + ".jpg";
            const std::string p = plain.Path + "/" + name, c = withExif.Path + "/" + name;
            if (!fs::exists(p)) WriteBytes(p, vz::EncodeJpeg(Photo(unsigned(i)), 92, false));
            if (!fs::exists(c)) WriteCameraCopy(p, c);
            plain.Names.push_back(name);
            withExif.Names.push_back(name);
        }
        return std::pair{plain, withExif};
    }();
    return camera ? folders.second : folders.first;
}

std::string OutFolder(const std::string& tool) {
    const fs::path out = TempFolder() / ("vz-thumbnail-bench-out-" + tool);
    fs::create_directories(out);
    return out.string();
}

double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Wall-clock seconds of one run of the command in the folder; negative on failure.
double TimedRun(const std::vector<std::string>& command, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = vz::bench::RunProgram(command, {}, folder).Ok;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return ok ? took.count() : -1;
}

std::vector<std::string> OursCommand(const TFolder& folder) {
    return {std::string(VZ_BIN_DIR) + "/vistello-cli", "thumbs", folder.Path,
            std::to_string(kThumbSize)};
}

std::vector<std::string> VipsCommand(const TFolder& folder) {
    std::vector<std::string> command{"vipsthumbnail", "--size", std::to_string(kThumbSize), "-o",
                                     OutFolder("vips") + "/%s.jpg"};
    command.insert(command.end(), folder.Names.begin(), folder.Names.end());
    return command;
}

std::vector<std::string> GmCommand(const TFolder& folder) {
    const std::string size = std::to_string(kThumbSize);
    const std::string twice = std::to_string(2 * kThumbSize);
    std::vector<std::string> command{
        "gm",    "mogrify",           "-output-directory", OutFolder("gm"),
        "-size", twice + "x" + twice, "-thumbnail",        size + "x" + size};
    command.insert(command.end(), folder.Names.begin(), folder.Names.end());
    return command;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Rounds() {
    const char* text = std::getenv("VZ_BENCH_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : 5;
}

// A shell loop on one core for as long as it lives.
class TBusyCore {
public:
    TBusyCore() {
        const char* argv[] = {"sh", "-c", "while :; do :; done", nullptr};
        if (posix_spawnp(&pid_, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~TBusyCore() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    TBusyCore(const TBusyCore&) = delete;
    TBusyCore& operator=(const TBusyCore&) = delete;
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

void RunPaired(benchmark::State& state, bool camera, bool busy) {
    const TFolder& folder = Photos(camera);
    state.counters["load"] = LoadAverage();
    std::unique_ptr<TBusyCore> loop;
    if (busy) {
        loop = std::make_unique<TBusyCore>();
        if (!loop->Running()) return state.SkipWithError("cannot start the busy loop");
    }
    std::vector<double> ours, vips, gm, ratios;
    for (auto _ : state) {
        for (int round = 0; round < Rounds(); ++round) {
            // Who goes first changes every round, so that neither always meets a
            // warmer or colder cache.
            double times[3] = {};
            for (int k = 0; k < 3; ++k) {
                const int which = (round + k) % 3;
                times[which] = TimedRun(which == 0   ? OursCommand(folder)
                                        : which == 1 ? VipsCommand(folder)
                                                     : GmCommand(folder),
                                        folder.Path);
            }
            if (times[0] < 0 || times[1] < 0 || times[2] < 0)
                return state.SkipWithError("a command failed or is not installed");
            ours.push_back(times[0]);
            vips.push_back(times[1]);
            gm.push_back(times[2]);
            ratios.push_back(std::min(times[1], times[2]) / times[0]);
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_s"] = Median(ours);
    state.counters["vips_s"] = Median(vips);
    state.counters["gm_s"] = Median(gm);
    state.counters["ours_per_s"] = kFolderFiles / Median(ours);
}

void BM_FolderCamera(benchmark::State& state) {
    RunPaired(state, true, false);
}
void BM_FolderCameraBusy(benchmark::State& state) {
    RunPaired(state, true, true);
}
void BM_FolderPlain(benchmark::State& state) {
    RunPaired(state, false, false);
}
void BM_FolderPlainBusy(benchmark::State& state) {
    RunPaired(state, false, true);
}
BENCHMARK(BM_FolderCamera)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FolderCameraBusy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FolderPlain)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FolderPlainBusy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The thumbnail maker in this process on one file of each kind.
void MakeOne(benchmark::State& state, bool camera) {
    const TFolder& folder = Photos(camera);
    const std::string photo = folder.Path + "/" + folder.Names.front();
    for (auto _ : state)
        benchmark::DoNotOptimize(vz::MakeThumbnail(photo, kThumbSize, kThumbSize));
    state.SetItemsProcessed(state.iterations());
}
void BM_MakeThumbnailCamera(benchmark::State& state) {
    MakeOne(state, true);
}
void BM_MakeThumbnailPlain(benchmark::State& state) {
    MakeOne(state, false);
}
BENCHMARK(BM_MakeThumbnailCamera)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeThumbnailPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
