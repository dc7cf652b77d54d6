// Album thumbnails of twelve-megapixel JPEG photos at 130 pixels: the thumbnail
// maker on one file, and whole folders of 200 files made by `vistello-cli thumbs`
// (its worker threads keep both cores busy) and, for comparison, by vipsthumbnail
// and GraphicsMagick's mogrify, each run once as one command over all files and
// once as two processes over half of the files each. The outside tools are skipped
// when they are not installed. The photos are generated once into
// $TMPDIR/vz-thumbnail-bench/.

#include "imaging/files/JpegFormat.h"
#include "imaging/files/Thumbnail.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kFolderFiles = 200;
constexpr int kThumbSize = 130;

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

// The folder of photos, made on first use.
const std::vector<std::string>& Photos() {
    static const std::vector<std::string> photos = [] {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path folder = fs::path(tmp ? tmp : "/tmp") / "vz-thumbnail-bench";
        fs::create_directories(folder);
        std::vector<std::string> names;
        for (int i = 0; i < kFolderFiles; ++i) {
            const std::string name = (folder / ("photo" + std::to_string(1000 + i) + ".jpg"));
            if (!fs::exists(name)) WriteBytes(name, vz::EncodeJpeg(Photo(unsigned(i)), 92, false));
            names.push_back(name);
        }
        return names;
    }();
    return photos;
}

std::string Folder() {
    return fs::path(Photos().front()).parent_path().string();
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (fs::exists(fs::path(dirs.substr(start, end - start)) / program)) return true;
        start = end + 1;
    }
    return false;
}

// Starts the command in `folder` (the current folder when empty), its output
// discarded.
pid_t Spawn(const std::vector<std::string>& words, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs the commands side by side and waits for all; false when one fails.
bool RunTogether(const std::vector<std::vector<std::string>>& commands, const std::string& folder) {
    std::vector<pid_t> pids;
    for (const auto& c : commands)
        pids.push_back(Spawn(c, folder));
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        ok = ok && pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    }
    return ok;
}

// The file names (relative to the photo folder) in two halves, each after the
// command's own words.
std::vector<std::vector<std::string>> Halves(const std::vector<std::string>& head) {
    std::vector<std::vector<std::string>> commands(2, head);
    for (std::size_t i = 0; i < Photos().size(); ++i)
        commands[i % 2].push_back(fs::path(Photos()[i]).filename().string());
    return commands;
}

// The command with every file name after its own words, as one process.
std::vector<std::vector<std::string>> Whole(const std::vector<std::string>& head) {
    std::vector<std::string> command = head;
    for (const std::string& photo : Photos())
        command.push_back(fs::path(photo).filename().string());
    return {command};
}

// User and system time of the finished child processes so far, in seconds.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string OutFolder(const std::string& tool) {
    const fs::path out = fs::path(Folder()).parent_path() / ("vz-thumbnail-bench-out-" + tool);
    fs::create_directories(out);
    return out.string();
}

void RunFolder(benchmark::State& state, const std::string& program,
               const std::vector<std::vector<std::string>>& commands) {
    if (!OnPath(program) && !fs::exists(program)) {
        state.SkipWithError((program + " is not installed").c_str());
        return;
    }
    const double cpuBefore = ChildrenCpuSeconds();
    for (auto _ : state)
        if (!RunTogether(commands, Folder())) {
            state.SkipWithError((program + " failed").c_str());
            return;
        }
    const double items = double(state.iterations()) * kFolderFiles;
    state.SetItemsProcessed(std::int64_t(items));
    // Processor time per thumbnail, which a busy machine changes far less than the
    // wall-clock rate.
    state.counters["cpu_ms_per_item"] = (ChildrenCpuSeconds() - cpuBefore) * 1000 / items;
}

void BM_MakeThumbnail12MpJpeg(benchmark::State& state) {
    const std::string& photo = Photos().front();
    for (auto _ : state)
        benchmark::DoNotOptimize(vz::MakeThumbnail(photo, kThumbSize, kThumbSize));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeThumbnail12MpJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderVistelloCli(benchmark::State& state) {
    const std::string cli = std::string(VZ_BIN_DIR) + "/vistello-cli";
    RunFolder(state, cli, {{cli, "thumbs", Folder(), std::to_string(kThumbSize)}});
}
BENCHMARK(BM_FolderVistelloCli)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

std::vector<std::string> VipsCommand() {
    return {"vipsthumbnail", "--size", std::to_string(kThumbSize), "-o",
            OutFolder("vips") + "/%s.jpg"};
}

std::vector<std::string> GmCommand() {
    const std::string size = std::to_string(kThumbSize);
    const std::string twice = std::to_string(2 * kThumbSize);
    return {"gm",    "mogrify",           "-output-directory", OutFolder("gm"),
            "-size", twice + "x" + twice, "-thumbnail",        size + "x" + size};
}

// The outside tools as they are usually run: one command over all the files.
void BM_FolderVipsthumbnail(benchmark::State& state) {
    RunFolder(state, "vipsthumbnail", Whole(VipsCommand()));
}
BENCHMARK(BM_FolderVipsthumbnail)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_FolderGmMogrify(benchmark::State& state) {
    RunFolder(state, "gm", Whole(GmCommand()));
}
BENCHMARK(BM_FolderGmMogrify)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The stricter comparison: each outside tool as two processes over half of the
// files, so that it too keeps both cores busy.
void BM_FolderVipsthumbnailTwoProcesses(benchmark::State& state) {
    RunFolder(state, "vipsthumbnail", Halves(VipsCommand()));
}
BENCHMARK(BM_FolderVipsthumbnailTwoProcesses)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_FolderGmMogrifyTwoProcesses(benchmark::State& state) {
    RunFolder(state, "gm", Halves(GmCommand()));
}
BENCHMARK(BM_FolderGmMogrifyTwoProcesses)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
