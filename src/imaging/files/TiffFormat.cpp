#include "imaging/files/TiffFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/CmykConversion.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

#include <tiffio.h>

namespace vz {

namespace {

// Largest single allocation libtiff may make for one file (strip buffers and the like).
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(512) << 20;

// The errors libtiff reported for one file: how many, and the latest text;
// warnings are dropped.
struct TTiffMessages {
    int ErrorCount = 0;
    std::string LastError;
};

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* messages = static_cast<TTiffMessages*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    messages->LastError = text;
    ++messages->ErrorCount;
    (void)module;
    return 1; // handled: the process-wide handler stays silent
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// An open libtiff handle with its own quiet message handlers.
class TTiffFile {
public:
    TTiffFile(const std::string& fileName, const char* mode) {
        TIFFOpenOptions* options = NewOptions();
        tiff_ = TIFFOpenExt(fileName.c_str(), mode, options);
        TIFFOpenOptionsFree(options);
    }
    // Reads from a descriptor the caller opened and checked; it is closed with the
    // handle, also when the library refuses the file.
    TTiffFile(int fd, const std::string& fileName) {
        TIFFOpenOptions* options = NewOptions();
        tiff_ = TIFFFdOpenExt(fd, fileName.c_str(), "r", options);
        TIFFOpenOptionsFree(options);
        if (!tiff_) ::close(fd);
    }
    ~TTiffFile() { Close(); }
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    TIFF* Get() const { return tiff_; }
    int ErrorCount() const { return messages_.ErrorCount; }
    const std::string& LastError() const { return messages_.LastError; }
    void Close() {
        if (tiff_) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

private:
    TIFFOpenOptions* NewOptions() {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages_);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
        return options;
    }

    TTiffMessages messages_;
    TIFF* tiff_ = nullptr;
};

// Bytes of decoded samples one byte of a file may stand for, by compression: the
// ratio the coding can reach at best. Fax codings need at least a bit per row.
std::uint64_t MaxExpansion(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1100;
    default:
        return 1u << 15;
    }
}

void CheckJustified(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint64_t fileSize) {
    std::uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t rowBytes = (std::uint64_t(width) * bits * samples + 7) / 8;
    bool justified;
    if (compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
        compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW)
        justified = height <= 8 * fileSize;
    else if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        justified = std::uint64_t(width) * height <= 512 * fileSize;
    else
        justified = rowBytes * height <= MaxExpansion(compression) * fileSize;
    if (!justified)
        throw EImageError("Invalid TIFF file: the data is too short for a " +
                          std::to_string(width) + " x " + std::to_string(height) + " image");
}

bool IsWritableCompression(std::uint32_t code) {
    switch (code) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return TIFFIsCODECConfigured(std::uint16_t(code)) != 0;
    default:
        return false;
    }
}

// One picture row as red, green, blue (and alpha) samples; pictures without
// alpha are opaque.
void RowToRgb(const TPicture& picture, int y, std::uint8_t* d, bool alpha) {
    const std::uint8_t* s = picture.ScanLine(y);
    const int width = picture.Width;
    if (picture.PixelFormat == TPixelFormat::Bit24) {
        for (int x = 0; x < width; ++x, s += 3) {
            *d++ = s[2], *d++ = s[1], *d++ = s[0];
            if (alpha) *d++ = 255;
        }
    } else if (picture.PixelFormat == TPixelFormat::Bit32) {
        for (int x = 0; x < width; ++x, s += 4) {
            *d++ = s[2], *d++ = s[1], *d++ = s[0];
            if (alpha) *d++ = s[3];
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const TColor32 c = PicturePixel(picture, x, y);
            *d++ = std::uint8_t(RedOf(c)), *d++ = std::uint8_t(GreenOf(c)),
            *d++ = std::uint8_t(BlueOf(c));
            if (alpha) *d++ = std::uint8_t(AlphaOf(c));
        }
    }
}

std::vector<std::uint8_t> IccProfileOf(TIFF* tiff) {
    std::uint32_t length = 0;
    const std::uint8_t* profile = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) || !profile) return {};
    return CheckedIccProfile({profile, length});
}

// The conversion of a CMYK file's own profile, for the layout read here row by row
// (8-bit inks side by side in strips, no extra samples); nothing otherwise, and the
// library's plain ink formula reads the file.
std::unique_ptr<TCmykConversion> ProfiledInks(TIFF* tiff,
                                              const std::vector<std::uint8_t>& profile) {
    std::uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, inkSet = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    if (profile.empty() || photometric != PHOTOMETRIC_SEPARATED || samples != 4 || bits != 8 ||
        planar != PLANARCONFIG_CONTIG || inkSet != INKSET_CMYK || TIFFIsTiled(tiff))
        return nullptr;
    try {
        return std::make_unique<TCmykConversion>(profile, false, 4);
    } catch (const EImageError& e) {
        std::cerr << "Ignoring the colour profile of a CMYK TIFF: " << e.what() << '\n';
        return nullptr;
    }
}

// The rows as stored, each through `inks` into the picture's blue, green, red, alpha.
void ReadInkRows(TIFF* tiff, const TCmykConversion& inks, TPicture& picture) {
    std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize(tiff)));
    if (row.size() < std::size_t(picture.Width) * 4)
        throw EImageError("Invalid TIFF file: the rows are shorter than the picture");
    for (int y = 0; y < picture.Height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
            throw EImageError("Invalid TIFF file: the image data is damaged");
        inks.Row(row.data(), picture.Data.data() + picture.Stride() * std::size_t(y),
                 picture.Width);
    }
}

// The library's RGBA reader multiplies unassociated alpha into the colours; marking
// the alpha as associated in the directory read into memory (the file is untouched)
// makes it hand the stored, straight colours over as they are.
void ReadUnassociatedAlphaStraight(TIFF* tiff) {
    std::uint16_t count = 0;
    const std::uint16_t* kinds = nullptr;
    // The reader takes its alpha from the first extra sample only.
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || !kinds || count == 0 ||
        kinds[0] != EXTRASAMPLE_UNASSALPHA)
        return;
    std::vector<std::uint16_t> marked(kinds, kinds + count);
    marked[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, marked.data());
}

} // namespace

namespace {

// A TIFF file in memory, for the library's client interface.
struct TMemoryTiff {
    const TBytes& Bytes;
    std::uint64_t Position = 0;
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<TMemoryTiff*>(handle);
    if (size <= 0 || file->Position >= file->Bytes.size()) return 0;
    const std::uint64_t n =
        std::min<std::uint64_t>(std::uint64_t(size), file->Bytes.size() - file->Position);
    std::copy_n(file->Bytes.data() + file->Position, n, static_cast<std::uint8_t*>(buffer));
    file->Position += n;
    return tmsize_t(n);
}

tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<TMemoryTiff*>(handle);
    const std::uint64_t base = whence == SEEK_CUR   ? file->Position
                               : whence == SEEK_END ? file->Bytes.size()
                                                    : 0;
    file->Position = base + offset;
    return file->Position;
}

int MemoryClose(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    return static_cast<TMemoryTiff*>(handle)->Bytes.size();
}

} // namespace

void CheckTiffHeader(const TBytes& bytes) {
    TMemoryTiff memory{bytes};
    TTiffMessages messages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &memory, MemoryRead, MemoryWrite, MemorySeek,
                                   MemoryClose, MemorySize, nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return; // the reader names what is wrong
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    try {
        CheckImageSize(width, height);
        CheckJustified(tiff, width, height, bytes.size());
    } catch (...) {
        TIFFClose(tiff);
        throw;
    }
    TIFFClose(tiff);
}

void ReadTiff(const std::string& fileName, TPicture& picture) {
    const std::unique_ptr<TRegularFile> opened = OpenPictureFile(fileName);
    const std::uint64_t fileSize = opened->Size();
    if (fileSize == 0) throw EImageError("Invalid TIFF file: the file is empty");
    TTiffFile file(opened->Release(), fileName);
    if (!file.Get()) throw EImageError("Invalid TIFF file: " + file.LastError());
    std::uint32_t width = 0, height = 0;
    TIFFGetField(file.Get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file.Get(), TIFFTAG_IMAGELENGTH, &height);
    CheckImageSize(width, height);
    CheckJustified(file.Get(), width, height, fileSize);
    char why[1024] = {};
    if (!TIFFRGBAImageOK(file.Get(), why))
        throw EImageError(std::string("Invalid TIFF file: ") + why);

    TPicture result;
    result.SetSize(TPixelFormat::Bit32, int(width), int(height));
    result.IccProfile = IccProfileOf(file.Get());
    if (const auto inks = ProfiledInks(file.Get(), result.IccProfile)) {
        const int errorsBefore = file.ErrorCount();
        ReadInkRows(file.Get(), *inks, result);
        if (file.ErrorCount() != errorsBefore)
            throw EImageError("Invalid TIFF file: " + file.LastError());
        result.IccProfile.clear(); // the pixels are sRGB now
        picture = std::move(result);
        return;
    }
    ReadUnassociatedAlphaStraight(file.Get());
    auto* raster = reinterpret_cast<std::uint32_t*>(result.Data.data());
    // The library reads on past a damaged strip, but a picture with missing parts is
    // not loaded as if it were whole: any error it reported fails the load.
    const int errorsBefore = file.ErrorCount();
    // Asking for the file's own orientation gives the rows as stored: turning them
    // upright is done for every format in one place, after reading.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file.Get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    if (!TIFFReadRGBAImageOriented(file.Get(), width, height, raster, orientation, 0) ||
        file.ErrorCount() != errorsBefore)
        throw EImageError("Invalid TIFF file: " + (file.ErrorCount() == errorsBefore
                                                       ? std::string("the image data is damaged")
                                                       : file.LastError()));
    // The library delivers red, green, blue, alpha; the picture holds blue first.
    for (std::uint8_t *p = result.Data.data(), *end = p + result.Data.size(); p < end; p += 4)
        std::swap(p[0], p[2]);
    picture = std::move(result);
}

namespace {

// Writes the picture as a TIFF file to `tempName`; messages name `fileName`.
void EncodeTiff(const std::string& tempName, const std::string& fileName, const TPicture& picture,
                bool alpha, std::uint32_t compression) {
    const int samples = alpha ? 4 : 3;
    TTiffFile file(tempName, "w");
    TIFF* tiff = file.Get();
    if (!tiff)
        throw EImageError("Cannot create TIFF file \"" + fileName + "\": " + file.LastError());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.Width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.Height));
    if (alpha) {
        // Straight colours, marked so that other programs read them as they are.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, std::uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, std::uint16_t(PHOTOMETRIC_RGB));
    // A code the library cannot write leaves the file uncompressed.
    TIFFSetField(
        tiff, TIFFTAG_COMPRESSION,
        std::uint16_t(IsWritableCompression(compression) ? compression : COMPRESSION_NONE));

    std::vector<std::uint8_t> row(std::size_t(picture.Width) * samples);
    for (int y = 0; y < picture.Height; ++y) {
        RowToRgb(picture, y, row.data(), alpha);
        if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
            throw EImageError("Cannot write TIFF file \"" + fileName + "\": " + file.LastError());
    }
    if (!TIFFFlush(tiff))
        throw EImageError("Cannot write TIFF file \"" + fileName + "\": " + file.LastError());
    file.Close();
}

} // namespace

void WriteTiff(const std::string& fileName, const TPicture& picture, TTiffAlphaMode alphaMode,
               std::uint32_t compression) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    const bool alpha =
        alphaMode == TTiffAlphaMode::Rgba ||
        (alphaMode == TTiffAlphaMode::KeepDepth && picture.PixelFormat == TPixelFormat::Bit32);
    WriteThroughTempFile(fileName, [&](const std::string& tempName) {
        EncodeTiff(tempName, fileName, picture, alpha, compression);
    });
}

} // namespace vz
