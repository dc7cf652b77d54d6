/*
 * Starts vistello-cli as a child process with posix_spawn and no shell, sends its standard output
 * and error into two scratch files, waits for it to end, and returns the exit code and both
 * outputs in a TRun. The program path is $VZ_BIN_DIR, or the current folder when that is unset,
 * followed by /vistello-cli. Both scratch files are truncated on every start, so tests that reuse
 * one prefix see only the latest run's output.
 */
#pragma once

// Runs the built vistello-cli (from $VZ_BIN_DIR) without a shell and collects its
// exit code and output, for the command-line tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawn so the child inherits the test's whole environment.
extern char** environ;

namespace vz::clitest {

// ExitCode keeps -1 when the program could not be started; Out and Err then stay empty.
struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

inline std::string Slurp(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // Reads the file in binary, so CR bytes survive; a file that cannot be opened gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard output and error pass through `scratchPrefix` + ".out" / ".err".
inline TRun RunCli(std::vector<std::string> args, const std::string& scratchPrefix) {
    const char* bin = std::getenv("VZ_BIN_DIR");
    const std::string program = std::string(bin ? bin : ".") + "/vistello-cli";
    args.insert(args.begin(), program);
    // The pointers point into the strings held by args, which must outlive the spawn; the trailing
    // null ends the list as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outName = scratchPrefix + ".out";
    const std::string errName = scratchPrefix + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child before the program runs, created if absent and
    // truncated otherwise.
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    TRun run;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run killed by a signal reports 128 plus the signal number, as shells do: a segmentation
    // fault, signal 11, gives 139.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = Slurp(outName);
    run.Err = Slurp(errName);
    return run;
}

} // namespace vz::clitest
