/*
 * Helpers for format tests: a deterministic test picture, PPM and hex dumps, and cross-checks
 * through independent codecs. PeerRead and PeerWrite decode and encode in process with Magick++.
 * RunProgram feeds bytes to an external program over pipes and collects its output. Convert chains
 * PeerWrite (as PNG), RunProgram and the convert tool. ProgramRead chains RunProgram and PeerRead
 * on the Netpbm output. Pixels are compared as packed ARGB words from PixelsOf, with red in bits
 * 16 to 23, which is why Ppm and PeerWrite shift by 16, 8 and 0.
 */
#include "unit/imaging/files/FormatTestSupport.h"

#include <Magick++.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vz::test {

TPicture MakeTestPicture(int width, int height, TPixelFormat format) {
    TPicture picture;
    picture.SetSize(format, width, height);
    // Any format other than Bit32 is filled as 3 bytes per pixel.
    const int bytes = format == TPixelFormat::Bit32 ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + bytes * x;
            // Bytes are stored blue first, so pixel (0,0) gets B=5, G=90, R=200. Values wrap
            // modulo 256: at (1,0) red is 71+200=271, stored as 15.
            p[0] = std::uint8_t(x * 37 + y * 11 + 5);   // blue
            p[1] = std::uint8_t(x * 13 + y * 53 + 90);  // green
            p[2] = std::uint8_t(x * 71 + y * 29 + 200); // red
            // Pixels where x+y is a multiple of 3 are opaque; the rest get varied alpha, e.g.
            // (1,0) gets 40.
            if (bytes == 4) p[3] = std::uint8_t((x + y) % 3 == 0 ? 255 : x * 40 + y * 7);
        }
    }
    return picture;
}

TBytes Ppm(const TPicture& picture) {
    const std::string header =
        "P6\n" + std::to_string(picture.Width) + " " + std::to_string(picture.Height) + "\n255\n";
    TBytes out(header.begin(), header.end());
    // P6 wants R, G, B per pixel, so the shifts pick bits 16, 8 and 0 and the alpha byte is
    // skipped.
    for (std::uint32_t c : PixelsOf(picture))
        out.insert(out.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    return out;
}

std::string Hex(const TBytes& bytes) {
    std::string out;
    // Four bytes hold two hex digits, a space and the terminating NUL. For example {0x00, 0xAB}
    // gives "00 AB".
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    // Drops the trailing space; empty input stays an empty string.
    if (!out.empty()) out.pop_back();
    return out;
}

TPicture PeerRead(const TBytes& bytes, const std::string& coder) {
    Magick::Blob blob(bytes.data(), bytes.size());
    Magick::Image image;
    // Setting magick before read makes the named coder decide the format instead of content
    // sniffing. quiet suppresses warnings.
    image.quiet(true);
    image.magick(coder);
    image.read(blob);
    const int width = int(image.columns()), height = int(image.rows());
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    // BGRA matches the Bit32 byte layout (blue first). The buffer is exactly width*height*4 bytes
    // and replaces the picture's data.
    image.write(0, 0, width, height, "BGRA", Magick::CharPixel, bgra.data());
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit32, width, height);
    picture.Data = std::move(bgra);
    return picture;
}

TBytes PeerWrite(const TPicture& picture, const std::string& coder) {
    // Only Bit32 pictures pass alpha on; others are written as RGB.
    const bool alpha = picture.PixelFormat == TPixelFormat::Bit32;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t c : PixelsOf(picture)) {
        pixels.insert(pixels.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
        if (alpha) pixels.push_back(std::uint8_t(c >> 24));
    }
    Magick::Image image(std::size_t(picture.Width), std::size_t(picture.Height),
                        alpha ? "RGBA" : "RGB", Magick::CharPixel, pixels.data());
    image.depth(8);
    image.magick(coder);
    Magick::Blob blob;
    image.write(&blob);
    const auto* data = static_cast<const std::uint8_t*>(blob.data());
    return TBytes(data, data + blob.length());
}

TBytes RunProgram(const std::vector<std::string>& argv, const TBytes& input, int& exitCode) {
    // With SIGPIPE ignored, writing to a closed pipe fails with an error, and the n <= 0 branch
    // below stops feeding input.
    std::signal(SIGPIPE, SIG_IGN); // a peer that stops reading must not end the test
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    // In the child, the pipe ends become stdin and stdout. Closing the parent's write end matters:
    // otherwise the child would hold its own stdin open and never see EOF.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp needs a null-terminated array; the pointers stay valid because argv outlives the
        // exec. A failed exec exits with 127, which the parent reports as the exit code.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    TBytes output;
    std::size_t written = 0;
    bool inputOpen = true;
    // Empty input closes stdin at once so the child sees EOF immediately.
    if (input.empty()) {
        ::close(toChild[1]);
        inputOpen = false;
    }
    // Writing and reading are interleaved by poll, so neither side blocks on a full pipe while the
    // other waits.
    for (;;) {
        // A -1 descriptor makes poll ignore the input slot once input is closed.
        pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {inputOpen ? toChild[1] : -1, POLLOUT, 0}};
        ::poll(fds, 2, -1);
        // POLLERR and POLLHUP also trigger a write attempt, so a reader that went away shows up as
        // n <= 0 and the pipe is closed instead of polled forever.
        if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toChild[1], input.data() + written, input.size() - written);
            if (n > 0) written += std::size_t(n);
            // Closing after the last byte signals EOF to the child; a partial write just advances
            // `written` for the next round.
            if (n <= 0 || written == input.size()) {
                ::close(toChild[1]);
                inputOpen = false;
            }
        }
        // POLLHUP is included because at end of output poll may report only hangup; read then
        // returns 0.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            std::uint8_t buffer[65536];
            const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
            // End of file or a read error ends the loop, even if input remains unsent; the input
            // pipe is then closed below.
            if (n <= 0) break;
            output.insert(output.end(), buffer, buffer + n);
        }
    }
    ::close(fromChild[0]);
    if (inputOpen) ::close(toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and is reported as -1.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TBytes Convert(const TPicture& picture, const std::vector<std::string>& options,
               const std::string& coder) {
    // Builds, e.g., "/usr/bin/convert PNG:- -colors 16 BMP3:-": read PNG on stdin, write the
    // coder's format on stdout.
    std::vector<std::string> argv = {"/usr/bin/convert", "PNG:-"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(coder + ":-");
    int exitCode = 0;
    // The picture goes over as PNG so a Bit32 picture keeps its alpha.
    TBytes out = RunProgram(argv, PeerWrite(picture, "PNG"), exitCode);
    if (exitCode != 0 || out.empty()) throw std::runtime_error("convert failed for " + coder);
    return out;
}

TPicture ProgramRead(const std::vector<std::string>& argv, const TBytes& bytes) {
    int exitCode = 0;
    const TBytes output = RunProgram(argv, bytes, exitCode);
    // A nonzero exit or no output yields a default TPicture rather than an exception.
    if (exitCode != 0 || output.empty()) return TPicture();
    // The PNM coder accepts any Netpbm output; the result is a 32-bit picture.
    return PeerRead(output, "PNM");
}

} // namespace vz::test
