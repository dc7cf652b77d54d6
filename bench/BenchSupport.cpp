/*
 * Starts outside programs and builds a shared test picture for the benchmarks. RunProgram launches
 * a program with posix_spawnp, sends its standard output and error to /dev/null, and optionally
 * feeds standard input from a file and sets its working folder. It then waits for the child with
 * wait4 and reports whether it exited with code 0, along with its user and system time.
 * GradientPhoto builds its picture once, on first call, and returns the same one afterwards.
 */
#include "BenchSupport.h"

#include "imaging/core/Random.h"

#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace vz::bench {

TRunResult RunProgram(const std::vector<std::string>& args, const std::string& input,
                      const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    TRunResult result;
    // If the spawn fails, the result keeps Ok false and CpuSeconds 0.
    if (spawned != 0) return result;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A child killed by a signal counts as failed.
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Seconds and microseconds are summed separately: 1 s 600000 µs user plus 0 s 500000 µs system
    // gives 1 + 1.1 = 2.1 s.
    result.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

const TBitmap32& GradientPhoto() {
    constexpr int kWidth = 6000, kHeight = 4000;
    static const TBitmap32 photo = [] {
        TBitmap32 b(kWidth, kHeight);
        // The fixed seed makes the grain the same on every run.
        SetRandomSeed(1);
        for (int y = 0; y < kHeight; ++y) {
            TColor32* row = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const int r =
                    int(128 + 100 * std::sin(x * 0.002) * std::cos(y * 0.003)) + int(Random(9));
                const int g = int(128 + 90 * std::sin((x + y) * 0.0015)) + int(Random(9));
                // Blue averages the two ramps: at x=3000, y=2000 it is (127+127)/2 = 127.
                const int bl = (x * 255 / kWidth + y * 255 / kHeight) / 2;
                row[x] = Color32(r, g, bl);
            }
        }
        return b;
    }();
    return photo;
}

} // namespace vz::bench
