#include "imaging/files/JpegComment.h"

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "base/SystemFileError.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace vz {

namespace {

constexpr int kMarkerPrefix = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;
constexpr int kComment = 0xFE;
constexpr int kBaselineFrame = 0xC0;

// Markers that stand alone, without a length and a payload.
bool IsStandalone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= kEndOfImage);
}

// Frame headers, Huffman tables and arithmetic conditioning: the new comment goes
// before the first of them.
bool IsFrameOrTable(int marker) {
    return marker >= 0xC0 && marker <= 0xCF;
}

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

TFilePtr OpenRegularFile(const std::string& fileName) {
    TRegularFile checked(fileName);
    TFilePtr file(::fdopen(checked.Descriptor(), "rb"));
    if (!file) throw EFileError(SystemFileErrorText("Cannot open file", fileName));
    checked.Release();
    return file;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    TFilePtr file = OpenRegularFile(fileName);
    struct stat st {};
    ::fstat(::fileno(file.get()), &st);
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get()))
        throw EFileError(SystemFileErrorText("Cannot read file", fileName));
    bytes.resize(got);
    return bytes;
}

// Byte-wise reading of the segment headers; -1 at the end of the file.
class TSegmentReader {
public:
    TSegmentReader(std::FILE* file, const std::string& fileName)
        : file_(file), fileName_(fileName) {}

    int Byte() {
        const int c = std::getc(file_);
        if (c == EOF && std::ferror(file_))
            throw EFileError(SystemFileErrorText("Cannot read file", fileName_));
        return c == EOF ? -1 : c;
    }
    int BigEndian16() {
        const int hi = Byte();
        const int lo = hi < 0 ? -1 : Byte();
        return lo < 0 ? -1 : (hi << 8) | lo;
    }
    std::string Bytes(int count) {
        std::string bytes(std::size_t(count), '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file_));
        return bytes;
    }
    void Skip(long count) {
        if (count > 0 && std::fseek(file_, count, SEEK_CUR) != 0)
            throw EFileError(SystemFileErrorText("Cannot read file", fileName_));
    }

private:
    std::FILE* file_;
    const std::string& fileName_;
};

// The marker of the segment starting here, after the 0xFF and any fill bytes; -1
// at the end of the file.
int ReadMarker(TSegmentReader& in, const std::string& fileName) {
    int c = in.Byte();
    if (c < 0) return -1;
    if (c != kMarkerPrefix) throw EInvalidJpegError(fileName);
    while (c == kMarkerPrefix)
        c = in.Byte();
    if (c == 0) throw EInvalidJpegError(fileName);
    return c;
}

// The layout of one segment in a file held in memory: [start, end) covers any fill
// bytes, the marker, the length and the payload.
struct TSegment {
    std::size_t start = 0;
    std::size_t end = 0;
    int marker = 0;
};

// The segment at pos; false at the end of the file. A segment cut short by the end
// of the file, or one not starting with 0xFF, breaks the chain.
bool NextSegment(const std::vector<std::uint8_t>& file, std::size_t pos, TSegment& segment,
                 const std::string& fileName) {
    if (pos >= file.size()) return false;
    if (file[pos] != kMarkerPrefix) throw EInvalidJpegError(fileName);
    segment.start = pos;
    while (pos < file.size() && file[pos] == kMarkerPrefix)
        ++pos;
    if (pos >= file.size() || file[pos] == 0) throw EInvalidJpegError(fileName);
    segment.marker = file[pos++];
    if (IsStandalone(segment.marker)) {
        segment.end = pos;
        return true;
    }
    if (pos + 2 > file.size()) throw EInvalidJpegError(fileName);
    const std::size_t length = (std::size_t(file[pos]) << 8) | file[pos + 1];
    if (length < 2 || pos + length > file.size()) throw EInvalidJpegError(fileName);
    segment.end = pos + length;
    return true;
}

void AppendComment(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t length = text.size() + 2;
    out.insert(out.end(), {std::uint8_t(kMarkerPrefix), std::uint8_t(kComment),
                           std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)});
    out.insert(out.end(), text.begin(), text.end());
}

void CheckStartOfImage(int first, int second, const std::string& fileName) {
    if (first != kMarkerPrefix || second != kStartOfImage) throw EInvalidJpegError(fileName);
}

} // namespace

EInvalidJpegError::EInvalidJpegError(const std::string& fileName)
    : EImageError(fileName + " is not a valid JPG file, or unknown JPG format") {}

std::string ReadJPEGComment(const std::string& fileName, TJpegFrameSize* frameSize) {
    TFilePtr file = OpenRegularFile(fileName);
    TSegmentReader in(file.get(), fileName);
    const int first = in.Byte();
    CheckStartOfImage(first, first < 0 ? -1 : in.Byte(), fileName);

    std::string comment;
    TJpegFrameSize size;
    for (;;) {
        const int marker = ReadMarker(in, fileName);
        if (marker < 0 || marker == kEndOfImage) break;
        if (IsStandalone(marker)) continue;
        const int length = in.BigEndian16();
        if (length < 0) break;
        if (length < 2) throw EInvalidJpegError(fileName);
        if (marker == kComment) {
            comment = in.Bytes(length - 2);
        } else if (marker == kBaselineFrame && length > 8) {
            in.Skip(1);
            const int height = in.BigEndian16();
            const int width = in.BigEndian16();
            if (width >= 0) size = {width, height};
            in.Skip(length - 7);
        } else {
            in.Skip(length - 2);
        }
        if (marker == kStartOfScan) break;
    }
    if (frameSize != nullptr) *frameSize = size;
    return comment;
}

void WriteJPEGComment(const std::string& fileName, const std::string& text) {
    const std::string comment = text.substr(0, kMaxJPEGCommentLength);
    const TFileStamp stamp = ReadFileStamp(fileName);
    const std::vector<std::uint8_t> file = ReadWholeFile(fileName);
    if (file.size() < 2) throw EInvalidJpegError(fileName);
    CheckStartOfImage(file[0], file[1], fileName);

    std::vector<std::uint8_t> out(file.begin(), file.begin() + 2);
    out.reserve(file.size() + comment.size() + 4);
    bool pending = !comment.empty();
    std::size_t pos = 2;
    TSegment segment;
    while (NextSegment(file, pos, segment, fileName)) {
        pos = segment.end;
        // Before the scan at the latest, so a file without frame header or tables
        // in front of it still gets its comment.
        if (pending && (segment.marker == kComment || IsFrameOrTable(segment.marker) ||
                        segment.marker == kStartOfScan)) {
            AppendComment(out, comment);
            pending = false;
        }
        if (segment.marker == kComment) continue;
        out.insert(out.end(), file.begin() + segment.start, file.begin() + segment.end);
        if (segment.marker == kStartOfScan || segment.marker == kEndOfImage) break;
    }
    // The entropy-coded data and whatever follows it stay as they are.
    out.insert(out.end(), file.begin() + pos, file.end());
    ReplaceFileContents(fileName, out, &stamp);
}

} // namespace vz
