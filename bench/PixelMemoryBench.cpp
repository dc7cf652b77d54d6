// Whole-program costs of pixel memory, each beside a peer in the same run:
// `vistello-cli info` of a 24-megapixel JPEG against `djpeg -outfile /dev/null` of the
// same file; `vistello-cli convert` of a 24-megapixel BMP to BMP against
// `vips copy`; and the resident memory of the viewer showing a 24-megapixel JPEG
// above the viewer showing a tiny one, against the picture's decoded size (96 MB).
//
// The programs run in pairs, ours and the peer's in alternating order, and each
// benchmark reports the median of the pairs' ratios ("ratio": wall-clock time, the
// bar; "cpu_ratio": processor time, steadier on a shared machine) with the load
// average of the machine at the end. One command runs them all:
//   build/bin/pixel_memory_bench

#include "BenchSupport.h"
#include "imaging/core/Picture.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/JpegFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace vz;
using Clock = std::chrono::steady_clock;

constexpr double kDecodedBytes = 6000.0 * 4000.0 * 4.0;

// A folder of its own for the files, removed at the end.
struct TWorkFolder {
    TWorkFolder() {
        char name[] = "/tmp/vz-pixel-memory-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TWorkFolder() { std::filesystem::remove_all(Path); }
    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

const TWorkFolder& Work() {
    static const TWorkFolder folder;
    return folder;
}

// The test photo as a 24-bit JPEG (quality 90) and a 24-bit BMP, each alone in a
// folder so that the viewer finds no neighbours to read ahead.
const std::string& PhotoJpeg() {
    static const std::string file = [] {
        std::filesystem::create_directories(Work() / "big");
        const std::string name = Work() / "big/photo.jpg";
        std::ofstream out(name, std::ios::binary);
        const std::vector<std::uint8_t> bytes = EncodeJpeg(bench::GradientPhoto(), 90, false);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return name;
    }();
    return file;
}

const std::string& PhotoBmp() {
    static const std::string file = [] {
        const std::string name = Work() / "photo.bmp";
        WriteBmp(name, bench::GradientPhoto(), TPixelFormat::Bit24);
        return name;
    }();
    return file;
}

const std::string& TinyJpeg() {
    static const std::string file = [] {
        std::filesystem::create_directories(Work() / "tiny");
        const std::string name = Work() / "tiny/tiny.jpg";
        std::ofstream out(name, std::ios::binary);
        const std::vector<std::uint8_t> bytes =
            EncodeJpeg(TBitmap32(16, 16, 0xFF336699), 90, false);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return name;
    }();
    return file;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load " + one + " " + five + " " + fifteen;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TTimed {
    bool Ok = false;
    double WallSeconds = 0;
    double CpuSeconds = 0;
};

TTimed Timed(const std::vector<std::string>& args) {
    const Clock::time_point start = Clock::now();
    const bench::TRunResult run = bench::RunProgram(args);
    return {run.Ok, std::chrono::duration<double>(Clock::now() - start).count(), run.CpuSeconds};
}

// Runs ours and the peer once per iteration, alternating which goes first.
void PairedRuns(benchmark::State& state, const std::vector<std::string>& ours,
                const std::vector<std::string>& peer) {
    std::vector<double> wallRatios, cpuRatios, oursWall, peerWall;
    bool oursFirst = true;
    for (auto _ : state) {
        TTimed a, b;
        if (oursFirst) {
            a = Timed(ours);
            b = Timed(peer);
        } else {
            b = Timed(peer);
            a = Timed(ours);
        }
        oursFirst = !oursFirst;
        if (!a.Ok || !b.Ok) {
            state.SkipWithError(!a.Ok ? "our program failed" : "the peer failed");
            return;
        }
        state.SetIterationTime(a.WallSeconds);
        wallRatios.push_back(a.WallSeconds / b.WallSeconds);
        cpuRatios.push_back(a.CpuSeconds / std::max(b.CpuSeconds, 1e-6));
        oursWall.push_back(a.WallSeconds);
        peerWall.push_back(b.WallSeconds);
    }
    state.counters["ratio"] = Median(wallRatios);
    state.counters["cpu_ratio"] = Median(cpuRatios);
    state.counters["ours_ms"] = Median(oursWall) * 1e3;
    state.counters["peer_ms"] = Median(peerWall) * 1e3;
    state.SetLabel(LoadAverage());
}

const std::string kCli = VZ_BIN_DIR "/vistello-cli";

void BM_InfoJpeg24MPVsDjpeg(benchmark::State& state) {
    PairedRuns(state, {kCli, "info", PhotoJpeg()},
               {"/usr/bin/djpeg", "-outfile", "/dev/null", PhotoJpeg()});
}

void BM_ConvertBmp24MPVsVipsCopy(benchmark::State& state) {
    PairedRuns(state, {kCli, "convert", PhotoBmp(), Work() / "ours.bmp"},
               {"/usr/bin/vips", "copy", PhotoBmp(), Work() / "peer.bmp"});
}

// Resident and peak resident kilobytes of a running process.
struct TResident {
    long RssKb = 0;
    long PeakKb = 0;
};

TResident ResidentOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    TResident r;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        long kb = 0;
        fields >> key >> kb;
        if (key == "VmRSS:") r.RssKb = kb;
        if (key == "VmHWM:") r.PeakKb = kb;
    }
    return r;
}

// Starts the viewer offscreen on `file` with a home of its own, waits until its
// resident memory has held still for a second (the picture is decoded and shown),
// reads it and ends the viewer.
TResident ViewerResident(const std::string& file) {
    const std::string home = Work() / "home";
    std::filesystem::create_directories(home);
    std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                    "XDG_DATA_HOME=" + home + "/data", "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = VZ_BIN_DIR "/vistello";
    std::string argument = file;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    const Clock::time_point start = Clock::now();
    TResident last = ResidentOf(pid);
    Clock::time_point still = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const TResident now = ResidentOf(pid);
        if (std::abs(now.RssKb - last.RssKb) > 512) still = Clock::now();
        last = now;
        if (Clock::now() - start > std::chrono::seconds(2) &&
            Clock::now() - still > std::chrono::seconds(1))
            break;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return last;
}

void BM_ViewerResidentMemory24MPJpeg(benchmark::State& state) {
    std::vector<double> rssRatios, peakRatios, bigRss, idleRss;
    bool bigFirst = true;
    for (auto _ : state) {
        TResident big, idle;
        if (bigFirst) {
            big = ViewerResident(PhotoJpeg());
            idle = ViewerResident(TinyJpeg());
        } else {
            idle = ViewerResident(TinyJpeg());
            big = ViewerResident(PhotoJpeg());
        }
        bigFirst = !bigFirst;
        if (big.RssKb == 0 || idle.RssKb == 0) {
            state.SkipWithError("the viewer did not start");
            return;
        }
        state.SetIterationTime(1);
        rssRatios.push_back(double(big.RssKb - idle.RssKb) * 1024 / kDecodedBytes);
        peakRatios.push_back(double(big.PeakKb - idle.PeakKb) * 1024 / kDecodedBytes);
        bigRss.push_back(double(big.RssKb) / 1024);
        idleRss.push_back(double(idle.RssKb) / 1024);
    }
    state.counters["ratio"] = Median(rssRatios);
    state.counters["peak_ratio"] = Median(peakRatios);
    state.counters["shown_MB"] = Median(bigRss);
    state.counters["idle_MB"] = Median(idleRss);
    state.SetLabel(LoadAverage());
}

BENCHMARK(BM_InfoJpeg24MPVsDjpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ConvertBmp24MPVsVipsCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_ViewerResidentMemory24MPJpeg)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
