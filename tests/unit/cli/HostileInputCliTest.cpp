// vistello-cli on what is not a picture file: FIFOs, devices and folders under
// picture names, JPEG 2000 and raster headers beyond every limit, and empty
// pictures to save. Each gives a clear message and exit code 1, promptly.

#include "unit/cli/RunCli.h"

#include "imaging/files/ByteOrder.h"
#include "imaging/files/FormatTable.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vz {
namespace {

using clitest::RunCli;
using clitest::TRun;

// Runs the tool on a FIFO. A reader that waits for a writer is released after
// a while (a writer opens and closes the FIFO), so a fault fails the test instead
// of hanging it.
class TFifoGuard {
public:
    explicit TFifoGuard(std::string fifo) : fifo_(std::move(fifo)) {
        // The thread first sleeps up to eight seconds, stopping early once done_ is set. Only
        // after that does it keep opening the FIFO, so the tool has eight seconds to reject the
        // FIFO on its own before a blocked reader is freed.
        thread_ = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (!done_ && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!done_) {
                // With O_NONBLOCK the write-only open fails at once while no reader is waiting, so
                // the loop retries every 20 ms. Once a reader waits, the open and close give it
                // end of file.
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // Setting done_ ends either loop within one 20 ms sleep, so join returns promptly.
    ~TFifoGuard() {
        done_ = true;
        thread_.join();
    }

private:
    std::string fifo_;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> done_{false};
    // Declared last so that fifo_ and done_ are built before the thread that reads them starts.
    std::thread thread_;
};

bool Mentions(const TRun& run, const std::string& text) {
    return run.Err.find(text) != std::string::npos;
}

TEST(HostileInputCliTest, OnlyRegularFilesAreRead) {
    test::TTempFolder folder;
    const std::string scratch = folder / "run";
    // A six-byte 2 x 1 PPM, the target of the link checked at the end.
    test::WriteBytes(folder / "real.ppm", test::BytesOf("P6\n2 1\n255\n\1\2\3\4\5\6"));
    // Every readable extension, as a FIFO, a folder and a link to a device.
    for (const TFormatEntry& format : FormatTable()) {
        // Write-only formats are skipped, because info needs a reader.
        if (format.ReadKind == TReadKind::None) continue;
        std::string ext = format.Extension;
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        SCOPED_TRACE(ext);
        const std::string fifo = folder / ("fifo" + ext);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string dir = folder / ("dir" + ext);
        std::filesystem::create_directory(dir);
        const std::string device = folder / ("zero" + ext);
        // The link target is a character device, so a reader that followed the link without
        // checking the file kind would read zeros without end. The five-second limit catches that.
        std::filesystem::create_symlink("/dev/zero", device);
        for (const std::string& name : {fifo, dir, device}) {
            SCOPED_TRACE(name);
            const auto start = std::chrono::steady_clock::now();
            // The guard always serves this extension's FIFO. For the folder and the device link it
            // has nothing to free and only idles until destroyed.
            TFifoGuard guard(fifo);
            const TRun run = RunCli({"info", name}, scratch);
            EXPECT_EQ(run.ExitCode, 1) << run.Err;
            EXPECT_TRUE(Mentions(run, "Not a regular file")) << run.Err;
            // Five seconds is under the guard's eight, so a run that finished only because the
            // guard freed it still fails here.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        }
    }
    // The other commands that read a picture, on a FIFO.
    const std::string fifo = folder / "fifo.jpg";
    // The same FIFO name is reused for each command, each under its own guard.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", fifo, folder / "out.png"},
          std::vector<std::string>{"comment", fifo},
          std::vector<std::string>{"comment", fifo, "--set", "x"}}) {
        SCOPED_TRACE(args[0]);
        TFifoGuard guard(fifo);
        const TRun run = RunCli(args, scratch);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_TRUE(Mentions(run, "Not a regular file")) << run.Err;
    }
    // A link to a regular file is followed.
    std::filesystem::create_symlink(folder / "real.ppm", folder / "link.ppm");
    const TRun linked = RunCli({"info", folder / "link.ppm"}, scratch);
    EXPECT_EQ(linked.ExitCode, 0) << linked.Err;
    EXPECT_NE(linked.Out.find("width: 2\nheight: 1"), std::string::npos) << linked.Out;
}

// A JPEG 2000 code stream: the SOC and SIZ markers and the first bytes after them.
TBytes CodeStream(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                  std::uint32_t tileHeight, unsigned components) {
    TBytes b;
    // The segment length counts itself, the zero word, eight size words, the component count and
    // three bytes per component. For three components that is 2 + 2 + 32 + 2 + 9 = 47 = 38 + 3 *
    // 3.
    PutBE16(b, 0xFF4F), PutBE16(b, 0xFF51), PutBE16(b, 38 + 3 * components), PutBE16(b, 0);
    for (std::uint32_t v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        PutBE32(b, v);
    PutBE16(b, components);
    for (unsigned c = 0; c < components; ++c)
        b.insert(b.end(), {7, 1, 1});
    // 64 zero bytes after the header, so the stream does not end right at the header.
    b.resize(b.size() + 64, 0);
    return b;
}

// Box lengths count their own 8-byte header. The second box is 4 + 4 + 8 + 4 = 20 bytes, and the
// last one is 8 plus the code stream's size.
TBytes Jp2(const TBytes& codeStream) {
    TBytes b = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    PutBE32(b, 20);
    for (char c : std::string("ftypjp2 "))
        b.push_back(std::uint8_t(c));
    PutBE32(b, 0), b.insert(b.end(), {'j', 'p', '2', ' '});
    PutBE32(b, std::uint32_t(8 + codeStream.size()));
    b.insert(b.end(), {'j', 'p', '2', 'c'});
    test::Append(b, codeStream);
    return b;
}

TEST(HostileInputCliTest, OversizedJpeg2000HeadersAreTooLarge) {
    test::TTempFolder folder;
    const std::string scratch = folder / "run";
    struct TCase {
        const char* Name;
        TBytes Bytes;
    };
    // Each file is small on disk but declares more than the reader accepts, by height, width,
    // pixel count, tile count or component count. For example, 20000 x 20000 in 16 x 16 tiles is
    // 1250 x 1250 = 1,562,500 tiles. Info must print only "Image too large" within two seconds.
    const TCase cases[] = {
        {"tall.j2k", CodeStream(1, 100000, 1, 1, 3)},
        {"tall.jpc", CodeStream(1, 100000, 1, 100000, 1)},
        {"tall.jp2", Jp2(CodeStream(1, 100000, 1, 100000, 3))},
        {"wide.jp2", Jp2(CodeStream(40000, 1, 40000, 1, 3))},
        {"pixels.j2k", CodeStream(30000, 30000, 30000, 30000, 1)},
        {"tiles.j2k", CodeStream(20000, 20000, 16, 16, 3)},
        {"components.jp2", Jp2(CodeStream(8000, 8000, 8000, 8000, 16384))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / c.Name, c.Bytes);
        const auto start = std::chrono::steady_clock::now();
        const TRun run = RunCli({"info", folder / c.Name}, scratch);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "Image too large\n");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // Streams that end early or promise sizes within the limits fail as bad data.
    const TBytes honest = CodeStream(64, 64, 64, 64, 3);
    // Cuts at 2 and 20 bytes end inside the header, while the full stream carries no image data
    // after its padding. All three must fail as bad data, not as too large.
    for (std::size_t cut : {std::size_t(2), std::size_t(20), honest.size()}) {
        test::WriteBytes(folder / "cut.j2k", TBytes(honest.begin(), honest.begin() + cut));
        const TRun run = RunCli({"info", folder / "cut.j2k"}, scratch);
        EXPECT_EQ(run.ExitCode, 1) << cut;
        EXPECT_TRUE(Mentions(run, "Error in bitmap data")) << cut << run.Err;
    }
}

TEST(HostileInputCliTest, ALyingRasterLengthFailsAtOnce) {
    test::TTempFolder folder;
    TBytes raster;
    for (std::uint32_t v : {0x59A66A95u, 40u, 30u, 8u, 0x7FFFFFFFu, 2u, 0u, 0u})
        PutBE32(raster, v);
    // After the eight header words the file is padded to 210 bytes of 0x11. The reader must report
    // truncation within two seconds rather than reading toward what the header states.
    raster.resize(210, 0x11);
    test::WriteBytes(folder / "lying.ras", raster);
    const auto start = std::chrono::steady_clock::now();
    const TRun run = RunCli({"info", folder / "lying.ras"}, folder / "run");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "SUN image: file is truncated\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(HostileInputCliTest, NoWriterSavesAnEmptyPicture) {
    test::TTempFolder folder;
    const std::string scratch = folder / "run";
    // Every format with a writer is tried on this same empty input.
    test::WriteBytes(folder / "empty.ada", {}); // no container: an empty picture
    for (const TFormatEntry& format : FormatTable()) {
        if (format.WriteKind == TWriteKind::None) continue;
        SCOPED_TRACE(format.Extension);
        const std::string out = folder / (std::string("out") + format.Extension);
        const TRun run = RunCli({"convert", folder / "empty.ada", out}, scratch);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "Cannot write an empty picture\n");
        // When the write is refused, no file may be left, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
} // namespace vz
