#include "platform/scanner/ScanJob.h"

#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScanFrame.h"
#include "platform/scanner/ScannerErrors.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <vector>

namespace vz {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
// Data a driver may send beyond the lines it announced before we stop listening.
constexpr std::size_t kMaxSurplus = 16 * 1024 * 1024;
constexpr std::chrono::milliseconds kReaderEnd{20};

void ReadFrame(TSaneDevice& device, const std::atomic<bool>& cancel, TScanPicture& picture,
               const TScanLines& progress) {
    std::vector<std::uint8_t> buffer(kReadSize);
    bool wanted = true;
    std::size_t surplus = 0;
    for (;;) {
        if (cancel.load()) {
            device.Cancel();
            throw EScanCancelledError();
        }
        std::size_t length = 0;
        if (!device.Read(buffer.data(), buffer.size(), length)) break;
        if (wanted) {
            wanted = picture.Add(buffer.data(), length);
            if (progress) progress(picture.Lines());
            // Drivers that produce the data in a thread of their own stop that thread
            // as soon as the end of the frame is read, even while it is still ending
            // by itself; stopped there it can leave the process's memory allocator
            // locked. A moment's wait lets it end first.
            if (!wanted) std::this_thread::sleep_for(kReaderEnd);
        } else if ((surplus += length) > kMaxSurplus) {
            throw EScannerError("The scanner sends more lines than it announced");
        }
    }
    picture.EndFrame();
}

} // namespace

bool ScanPicture(TSaneDevice& device, const std::atomic<bool>& cancel, TBitmap32& picture,
                 const TScanLines& progress) {
    TScanPicture scan;
    bool first = true;
    do {
        if (cancel.load()) throw EScanCancelledError();
        if (!device.Start()) {
            if (first) return false;
            throw EScannerError("The scanner stopped between the colour bands of a picture");
        }
        first = false;
        scan.BeginFrame(device.Parameters());
        ReadFrame(device, cancel, scan, progress);
    } while (!scan.Complete());
    picture = scan.Picture();
    return true;
}

bool UsesFeeder(const TSaneDevice& device) {
    if (!device.HasOption("source")) return false;
    std::string source = device.OptionText("source");
    std::transform(source.begin(), source.end(), source.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return source.find("feeder") != std::string::npos || source.find("adf") != std::string::npos;
}

int ScanPictures(TSaneDevice& device, const std::atomic<bool>& cancel,
                 const std::function<void(const TBitmap32&)>& deliver, const TScanLines& progress) {
    const bool feeder = UsesFeeder(device);
    int count = 0;
    TBitmap32 picture;
    while (ScanPicture(device, cancel, picture, progress)) {
        ++count;
        deliver(picture);
        if (!feeder) break;
    }
    device.Cancel();
    return count;
}

} // namespace vz
