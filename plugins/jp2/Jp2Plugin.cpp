// JPEG 2000 image plug-in: reads ".JP2", ".J2K" and ".JPC" files into 24-bit or
// 8-bit grey pictures and writes 24-bit or 8-bit pictures, through OpenJPEG. The
// options text "rate=R" (R between 0 and 1) asks for about R bits per bit of
// the uncompressed picture: smaller rates give smaller files; no rate, or a rate
// of 1 or more, writes the picture losslessly.

#include "imaging/files/ImagePluginAbi.h"
#include "imaging/files/Jpeg2000Header.h"

#include <openjpeg.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Result codes returned to the host, zero meaning success. The pixel limit is stricter than the
// side limit: 30000 by 20000 is within both side limits but, at 600 million pixels, over the 400
// million limit.
constexpr std::int32_t kOk = 0, kCannotOpen = 2, kBadData = 3, kBadFormat = 4;
constexpr std::int32_t kCannotClose = 5, kCannotWrite = 6;
constexpr long long kMaxSide = 30000, kMaxPixels = 400'000'000;

// Discards every message; SilenceCodec installs it for info, warnings and errors so that OpenJPEG
// prints nothing.
void Quiet(const char*, void*) {}

struct TCodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TStreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using TCodec = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TStream = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TImage = std::unique_ptr<opj_image_t, TImageDeleter>;

void SilenceCodec(opj_codec_t* codec) {
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
}

// The file to decode: opened once, only if it is a regular file (a FIFO or a
// device under the name would block or stream forever), and read through its
// descriptor with the length it had when opened, so the decoder never runs past
// the end.
class TInputFile {
public:
    // O_NONBLOCK keeps the open from waiting on a FIFO. The type and size come from fstat on the
    // same descriptor that is later read, so the check and the reads concern the same file.
    explicit TInputFile(const char* fileName)
        : fd_(::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = std::uint64_t(st.st_size);
            regular_ = true;
        }
    }
    ~TInputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // A file that failed to open, is not regular or is empty is unusable, and the loader reports
    // kCannotOpen.
    bool Usable() const { return regular_ && size_ > 0; }
    std::uint64_t Size() const { return size_; }
    // Reads never go past the size recorded at open: with size 100, offset 90 and count 50, at
    // most 10 bytes are read. Interrupted reads are retried; end of file or an error stops early,
    // and the number of bytes actually read is returned.
    std::size_t Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const {
        if (offset >= size_) return 0;
        count = std::size_t(std::min<std::uint64_t>(count, size_ - offset));
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, buffer + done, count - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        return done;
    }
    // The returned reader calls back into this object, so it is valid only while this TInputFile
    // lives.
    vz::TJpeg2000Reader Reader() const {
        return [this](std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
            return Read(offset, buffer, count);
        };
    }

    // The decoder's read position, for the stream functions below.
    std::uint64_t Position = 0;

private:
    // Negative when open failed; only a valid descriptor is closed by the destructor.
    int fd_;
    std::uint64_t size_ = 0;
    bool regular_ = false;
};

// Reads at the shared Position and advances it by what was read. Nothing read is reported as
// (OPJ_SIZE_T)-1, OpenJPEG's end-of-stream value.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* file = static_cast<TInputFile*>(data);
    const std::size_t n = file->Read(file->Position, static_cast<std::uint8_t*>(buffer), count);
    file->Position += n;
    return n == 0 ? OPJ_SIZE_T(-1) : n;
}

// A backward skip before the start is refused. A forward skip may move Position past the end,
// after which reads return nothing and so report end of stream.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* data) {
    auto* file = static_cast<TInputFile*>(data);
    if (count < 0 && std::uint64_t(-count) > file->Position) return -1;
    file->Position += std::uint64_t(count);
    return count;
}

// Any position from 0 up to and including the recorded size is accepted.
OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* data) {
    auto* file = static_cast<TInputFile*>(data);
    if (position < 0 || std::uint64_t(position) > file->Size()) return OPJ_FALSE;
    file->Position = std::uint64_t(position);
    return OPJ_TRUE;
}

// An input stream whose user data is the file with no free function: the stream never owns the
// file, so the file must outlive it, as in LibLoadImage, where the file is declared first.
TStream InputStream(TInputFile& file) {
    TStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) return stream;
    opj_stream_set_user_data(stream.get(), &file, nullptr);
    opj_stream_set_user_data_length(stream.get(), file.Size());
    opj_stream_set_read_function(stream.get(), StreamRead);
    opj_stream_set_skip_function(stream.get(), StreamSkip);
    opj_stream_set_seek_function(stream.get(), StreamSeek);
    return stream;
}

// The file's own signature decides between the JP2 box format and a bare code
// stream; the extension only when the signature is neither.
OPJ_CODEC_FORMAT CodecOfFile(const TInputFile& file, const std::string& extension) {
    // A file whose first 12 bytes equal jp2 is read as JP2, and one starting with the four listed
    // bytes as a bare code stream. A shorter file, or one matching neither, falls back on the
    // extension, where anything but exactly "JP2" means J2K.
    unsigned char head[12] = {};
    const std::size_t n = file.Read(0, head, sizeof head);
    static const unsigned char jp2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    if (n == 12 && std::memcmp(head, jp2, 12) == 0) return OPJ_CODEC_JP2;
    if (n >= 4 && head[0] == 0xFF && head[1] == 0x4F && head[2] == 0xFF && head[3] == 0x51)
        return OPJ_CODEC_J2K;
    return extension == "JP2" ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
}

// A component's sample at picture position (x, y), scaled to 8 bits.
std::uint8_t Sample(const opj_image_comp_t& comp, int x, int y) {
    // Factors of 0 count as 1 to avoid dividing by zero. A subsampled component is sampled at the
    // position divided by its factor, capped at its last column and row: with dx = 2, x = 5 reads
    // column 2.
    const OPJ_UINT32 dx = std::max<OPJ_UINT32>(comp.dx, 1), dy = std::max<OPJ_UINT32>(comp.dy, 1);
    const OPJ_UINT32 cx = std::min<OPJ_UINT32>(OPJ_UINT32(x) / dx, comp.w - 1);
    const OPJ_UINT32 cy = std::min<OPJ_UINT32>(OPJ_UINT32(y) / dy, comp.h - 1);
    long long v = comp.data[std::size_t(cy) * comp.w + cx];
    // Signed samples are shifted by half their range so that the smallest value becomes 0.
    if (comp.sgnd) v += 1LL << (comp.prec - 1);
    if (comp.prec != 8) { // rounded to the nearest 8-bit value
        const long long max = (1LL << comp.prec) - 1;
        // A 12-bit sample of 2048 gives (2048*255+2047)/4095 = 128. An 8-bit sample skips the
        // scaling and is only clamped.
        v = (std::clamp(v, 0LL, max) * 255 + max / 2) / max;
    }
    return std::uint8_t(std::clamp<long long>(v, 0, 255));
}

// The file a picture is saved to. Every write, seek and the close are checked, so a
// full disk fails the save instead of leaving a short file behind a success.
class TOutputFile {
public:
    // An existing file is truncated at open; the mode 0666 is further limited by the process
    // umask.
    explicit TOutputFile(const char* fileName)
        : fd_(::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
    ~TOutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Set by any failed write, skip or seek, and never cleared.
    bool Failed() const { return failed_; }
    // True when the file was closed without an error.
    bool Close() {
        // fd_ is set to -1 so that the destructor does not close the descriptor a second time.
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

    // The encoder's output, with this object as its user data.
    TStream MakeStream() {
        // An output stream (OPJ_FALSE) with this object as user data and no free function, so the
        // TOutputFile must outlive the stream; LibSaveImage declares the file before the stream.
        TStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
        if (!stream) return stream;
        opj_stream_set_user_data(stream.get(), this, nullptr);
        opj_stream_set_write_function(stream.get(), Write);
        opj_stream_set_skip_function(stream.get(), Skip);
        opj_stream_set_seek_function(stream.get(), Seek);
        return stream;
    }

private:
    // Short writes are continued and interrupted ones retried. A zero or failed write sets failed_
    // and returns (OPJ_SIZE_T)-1, which OpenJPEG takes as a failure.
    static OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T size, void* user) {
        auto* self = static_cast<TOutputFile*>(user);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        for (OPJ_SIZE_T done = 0; done < size;) {
            const ssize_t n = ::write(self->fd_, bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                self->failed_ = true;
                return OPJ_SIZE_T(-1);
            }
            done += OPJ_SIZE_T(n);
        }
        return size;
    }
    // Moves forward from the current offset; a later write past the old end leaves the skipped
    // bytes as zeros, as POSIX files do.
    static OPJ_OFF_T Skip(OPJ_OFF_T size, void* user) {
        auto* self = static_cast<TOutputFile*>(user);
        if (::lseek(self->fd_, off_t(size), SEEK_CUR) < 0) {
            self->failed_ = true;
            return -1;
        }
        return size;
    }
    static OPJ_BOOL Seek(OPJ_OFF_T position, void* user) {
        auto* self = static_cast<TOutputFile*>(user);
        if (::lseek(self->fd_, off_t(position), SEEK_SET) < 0) {
            self->failed_ = true;
            return OPJ_FALSE;
        }
        return OPJ_TRUE;
    }

    int fd_;
    bool failed_ = false;
};

// The value starts after the first "rate=" and ends at ';', ',', a space or the end of the text.
// from_chars needs only a leading number, so "rate=0.5x" gives 0.5, while "rate=abc", zero and
// negative values give false.
bool ParseRate(const char* options, double& rate) {
    if (!options) return false;
    const char* at = std::strstr(options, "rate=");
    if (!at) return false;
    at += 5;
    const char* end = at + std::strcspn(at, ";, ");
    return std::from_chars(at, end, rate).ec == std::errc() && rate > 0;
}

} // namespace

extern "C" {

// Loading and saving offer the same three extensions.
__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return "JPEG 2000 (*.jp2;*.j2k;*.jpc)|*.jp2;*.j2k;*.jpc";
}

__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return "JPEG 2000 (*.jp2;*.j2k;*.jpc)|*.jp2;*.j2k;*.jpc";
}

__attribute__((visibility("default"))) std::int32_t
LibLoadImage(const char* fileName, const char* extension, TImageContainer* image) {
    if (!fileName || !image) return kBadData;
    // A missing extension becomes empty, which CodecOfFile treats as J2K when the signature
    // decides nothing.
    const std::string ext = extension ? extension : "";
    TInputFile file(fileName);
    if (!file.Usable()) return kCannotOpen;
    // The decoder sets up every tile's records from the header before it reads any
    // data: a header beyond the limits is refused before the decoder sees it.
    vz::TJpeg2000Size size;
    // A header that ReadJpeg2000Size cannot parse is not refused here; OpenJPEG then judges the
    // file itself.
    if (vz::ReadJpeg2000Size(file.Reader(), file.Size(), size) && !vz::Jpeg2000SizeAcceptable(size))
        return kBadData;
    TCodec codec(opj_create_decompress(CodecOfFile(file, ext)));
    if (!codec) return kBadData;
    SilenceCodec(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return kBadData;
    TStream stream = InputStream(file);
    if (!stream) return kBadData;
    opj_image_t* raw = nullptr;
    // A failed header read may still leave a partly built image, which is destroyed here.
    if (!opj_read_header(stream.get(), codec.get(), &raw)) {
        if (raw) opj_image_destroy(raw);
        return kBadData;
    }
    TImage decoded(raw);
    // Computed in long long so that the unsigned coordinates cannot wrap when subtracted.
    const long long width = (long long)decoded->x1 - decoded->x0,
                    height = (long long)decoded->y1 - decoded->y0;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels || decoded->numcomps < 1)
        return kBadData;
    // Both the decode and the end of decompression must succeed, or the picture is refused.
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        return kBadData;
    // Sample reads w-1 and h-1 and shifts by prec, so every component needs data, a nonzero size
    // and a precision from 1 to 31.
    for (OPJ_UINT32 c = 0; c < decoded->numcomps; ++c) {
        const opj_image_comp_t& comp = decoded->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31)
            return kBadData;
    }
    // With three or more components the first three make the colour picture and any others are
    // dropped; with one or two, only the first is used, as grey.
    const bool colour = decoded->numcomps >= 3;
    const int bytes = colour ? 3 : 1;
    // At most 400 million pixels times 3 bytes; a failed allocation returns kBadData.
    auto* pixels = new (std::nothrow) std::uint8_t[std::size_t(width) * height * bytes];
    if (!pixels) return kBadData;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::size_t(y) * width * bytes;
        for (int x = 0; x < width; ++x) {
            if (!colour) {
                row[x] = Sample(decoded->comps[0], x, y);
                continue;
            }
            // Component 0 goes to the last byte of each pixel and component 2 to the first, so the
            // row is stored in reverse component order.
            row[3 * x] = Sample(decoded->comps[2], x, y);
            row[3 * x + 1] = Sample(decoded->comps[1], x, y);
            row[3 * x + 2] = Sample(decoded->comps[0], x, y);
        }
    }
    *image = TImageContainer{std::int32_t(width),
                             std::int32_t(height),
                             std::int32_t(width * bytes),
                             colour ? 3 : vz::kPluginGrey8,
                             pixels,
                             nullptr,
                             nullptr};
    // Rows are packed with no padding; the buffer belongs to the host until LibFreeImage.
    return kOk;
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer* image) {
    if (!image) return kBadData;
    // delete[] matches the new[] of LibLoadImage; Pixels is cleared, so a second call deletes a
    // null pointer and does nothing.
    delete[] static_cast<std::uint8_t*>(image->Pixels);
    image->Pixels = nullptr;
    return kOk;
}

__attribute__((visibility("default"))) std::int32_t
LibSaveImage(const char* fileName, const char* extension, TImageContainer* image) {
    if (!fileName || !image || !image->Pixels || image->Width < 1 || image->Height < 1)
        return kBadData;
    // Format 3 is written as colour, format 1 and kPluginGrey8 as one grey component; any other
    // format is refused.
    const bool colour = image->PixelFormat == 3;
    if (!colour && image->PixelFormat != 1 && image->PixelFormat != vz::kPluginGrey8)
        return kBadFormat;
    const int comps = colour ? 3 : 1;
    // Each source row must hold at least width*comps bytes; rows are read BytesPerLine apart.
    if (image->BytesPerLine < image->Width * comps) return kBadData;

    // Every component is 8-bit, unsigned and not subsampled.
    opj_image_cmptparm_t parms[3] = {};
    for (int c = 0; c < comps; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = OPJ_UINT32(image->Width);
        parms[c].h = OPJ_UINT32(image->Height);
        parms[c].prec = 8;
        parms[c].sgnd = 0;
    }
    TImage out(
        opj_image_create(OPJ_UINT32(comps), parms, colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!out) return kBadData;
    // The canvas end coordinates give the encoder the picture size.
    out->x1 = OPJ_UINT32(image->Width);
    out->y1 = OPJ_UINT32(image->Height);
    const auto* pixels = static_cast<const std::uint8_t*>(image->Pixels);
    for (int y = 0; y < image->Height; ++y) {
        const std::uint8_t* row = pixels + std::size_t(image->BytesPerLine) * y;
        for (int x = 0; x < image->Width; ++x) {
            const std::size_t i = std::size_t(y) * image->Width + x;
            if (!colour) {
                // With format 1 and a palette, each byte indexes a 3-byte palette entry; without a
                // palette, or for kPluginGrey8, the byte is written as it is.
                const std::uint8_t* p = image->Palette && image->PixelFormat == 1
                                            ? image->Palette + 3 * row[x]
                                            : nullptr;
                // The weights add up to 256, so 255, 255, 255 stays 255; the entry 100, 200, 50
                // gives (6100+34800+1050)/256 = 163.
                out->comps[0].data[i] = p ? (p[0] * 61 + p[1] * 174 + p[2] * 21) / 256 : row[x];
                continue;
            }
            // Component order mirrors the loader: the last byte of each pixel goes to component 0.
            out->comps[0].data[i] = row[3 * x + 2];
            out->comps[1].data[i] = row[3 * x + 1];
            out->comps[2].data[i] = row[3 * x];
        }
    }

    // A missing extension writes JP2; any text other than exactly "JP2" writes a bare code stream.
    const std::string ext = extension ? extension : "JP2";
    TCodec codec(opj_create_compress(ext == "JP2" ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) return kBadData;
    SilenceCodec(codec.get());
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    double rate = 0;
    // One quality layer, with tcp_rates read as a compression ratio: rate 0.25 gives ratio 4. No
    // rate, or a rate of 1 or more, gives 0, which OpenJPEG encodes losslessly.
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_rates[0] = ParseRate(image->Options, rate) && rate < 1 ? float(1 / rate) : 0;
    // The multiple-component transform is used only with three components.
    parameters.tcp_mct = colour ? 1 : 0;
    const int smallest = std::min(image->Width, image->Height);
    // Levels are dropped until 2^(levels-1) fits the shorter side: starting from 6, a picture 20
    // pixels wide gives 32 > 20, then 16 <= 20, so 5 levels.
    while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > smallest)
        --parameters.numresolution;
    if (!opj_setup_encoder(codec.get(), &parameters, out.get())) return kBadData;
    // The file is opened only after the encoder is set up, so a setup failure leaves an existing
    // file untouched.
    TOutputFile file(fileName);
    if (!file.IsOpen()) return kCannotOpen;
    TStream stream = file.MakeStream();
    if (!stream) return kBadData;
    const bool encoded = opj_start_compress(codec.get(), out.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) &&
                         opj_end_compress(codec.get(), stream.get());
    // A write error is reported as kCannotWrite even though the encode chain then also failed; bad
    // data comes next, and the close result last.
    if (file.Failed()) return kCannotWrite;
    if (!encoded) return kBadData;
    return file.Close() ? kOk : kCannotClose;
}

} // extern "C"
