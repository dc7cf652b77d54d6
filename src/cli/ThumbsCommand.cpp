#include "cli/Commands.h"
#include "imaging/files/AlbumMask.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ThumbnailQueue.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace vz::cli {

namespace {

constexpr int kMinThumbSize = 25;
constexpr int kMaxThumbSize = 500;

// The files of the folder (not its subfolders, hidden ones included) that the album
// lists under "All Files", in name order.
std::vector<std::string> AlbumFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::runtime_error("Cannot open folder \"" + folder +
                                 "\": " + (error ? error.message() : "not a folder"));
    const std::string allFiles = AlbumFilters().front().Pattern;
    std::vector<std::string> files;
    fs::directory_iterator it(folder, error);
    if (error)
        throw std::runtime_error("Cannot open folder \"" + folder + "\": " + error.message());
    for (const fs::directory_entry& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const std::string path = entry.path().string();
        if (AlbumShowsItem(path, false, allFiles)) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// thumbs DIR SIZE: the album's thumbnail of every "All Files" file of DIR, made by
// the album's thumbnail maker on its worker threads; no cache is read or written.
// Failures are named on standard error; the count goes to standard output.
int RunThumbs(TCommandLine& args) {
    args.ExpectPositional(2, 2);
    args.CheckAllTaken();
    const std::string& folder = args.Positional()[0];
    const long long size = ParseInteger(args.Positional()[1], "SIZE");
    if (size < kMinThumbSize || size > kMaxThumbSize)
        throw EUsageError("SIZE must be " + std::to_string(kMinThumbSize) + ".." +
                          std::to_string(kMaxThumbSize));

    std::atomic<int> made = 0;
    std::mutex errorMutex;
    std::vector<std::string> failures;
    {
        TThumbnailQueue queue(0, [&](TThumbnailResult result) {
            if (!result.Failed) {
                ++made;
                return;
            }
            std::lock_guard lock(errorMutex);
            failures.push_back(result.FileName + ": " + result.Error);
        });
        std::uint64_t id = 0;
        for (std::string& file : AlbumFiles(folder))
            queue.Add({id++, std::move(file), int(size), int(size)});
        queue.WaitIdle();
    }
    std::sort(failures.begin(), failures.end());
    for (const std::string& failure : failures)
        std::cerr << failure << "\n";
    std::cout << made << " thumbnails, " << failures.size() << " failed\n";
    return kExitOk;
}

} // namespace vz::cli
