#include "imaging/files/MagickBridge.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/MagickHeaderCheck.h"

#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace vz {

namespace {

constexpr MagickCore::MagickSizeType kMegabyte = 1 << 20;

// Longest time one file may take to decode. The library's own time limit counts
// from the start of the process and ends it when exceeded, so the reading is
// stopped through its progress calls instead.
constexpr auto kReadTimeLimit = std::chrono::seconds(8);

// Once per process, before the library reads anything: no pictures beyond the
// program's own limits, a pixel cache of a few hundred MB, no helper programs.
// (Buffers a coder allocates by a header's lengths are outside these limits;
// CheckHeaderForMagick refuses such headers first.)
void PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::width(kMaxImageSide);
        Magick::ResourceLimits::height(kMaxImageSide);
        Magick::ResourceLimits::area(MagickCore::MagickSizeType(kMaxImagePixels));
        Magick::ResourceLimits::memory(256 * kMegabyte);
        Magick::ResourceLimits::map(512 * kMegabyte);
        Magick::ResourceLimits::disk(1024 * kMegabyte);
        Magick::ResourceLimits::listLength(1000);
    });
}

// When the current read has to stop; the library asks after every row or so.
struct TReadDeadline {
    std::chrono::steady_clock::time_point End;
    bool Passed = false;
};

MagickCore::MagickBooleanType OnProgress(const char*, const MagickCore::MagickOffsetType,
                                         const MagickCore::MagickSizeType, void* data) {
    auto* deadline = static_cast<TReadDeadline*>(data);
    if (std::chrono::steady_clock::now() > deadline->End) deadline->Passed = true;
    return deadline->Passed ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

std::uint8_t Byte(Magick::Quantum q) {
    return std::uint8_t(MagickCore::ScaleQuantumToChar(q));
}

// The library keeps a Targa file's row order and only notes where rows start;
// turn the pixels so that row 0 is the top row.
void ApplyOrientation(Magick::Image& image) {
    switch (image.orientation()) {
    case MagickCore::TopRightOrientation:
        image.flop();
        break;
    case MagickCore::BottomRightOrientation:
        image.rotate(180);
        break;
    case MagickCore::BottomLeftOrientation:
        image.flip();
        break;
    default:
        break;
    }
    image.orientation(MagickCore::TopLeftOrientation);
}

bool IsGray(const Magick::Image& image) {
    if (image.colorSpace() == MagickCore::GRAYColorspace) return true;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    const bool gray =
        MagickCore::IsGrayImage(image.constImage(), exception) != MagickCore::MagickFalse;
    MagickCore::DestroyExceptionInfo(exception);
    return gray;
}

TPicture Export(Magick::Image& image, const char* map, TPixelFormat format) {
    TPicture picture;
    picture.SetSize(format, int(image.columns()), int(image.rows()));
    image.write(0, 0, image.columns(), image.rows(), map, Magick::CharPixel, picture.Data.data());
    return picture;
}

TPicture ExportIndexed(Magick::Image& image) {
    const int width = int(image.columns()), height = int(image.rows());
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit8, width, height);
    const MagickCore::Image* core = image.constImage();
    for (std::size_t i = 0; i < core->colors; ++i) {
        const MagickCore::PixelPacket& c = core->colormap[i];
        picture.Palette.push_back(Color32(Byte(c.red), Byte(c.green), Byte(c.blue)));
    }
    for (int y = 0; y < height; ++y) {
        image.getConstPixels(0, y, std::size_t(width), 1);
        const MagickCore::IndexPacket* indexes = image.getConstIndexes();
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint8_t(indexes ? indexes[x] : 0);
    }
    return picture;
}

TPicture ExportGray(Magick::Image& image) {
    const bool bilevel = image.depth() == 1;
    TPicture grey = Export(image, "R", TPixelFormat::Bit8);
    if (!bilevel) {
        for (unsigned i = 0; i < 256; ++i)
            grey.Palette.push_back(Color32(i, i, i));
        return grey;
    }
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit1, grey.Width, grey.Height);
    picture.Palette = {Color32(0, 0, 0), Color32(255, 255, 255)};
    for (int y = 0; y < grey.Height; ++y)
        for (int x = 0; x < grey.Width; ++x)
            if (grey.ScanLine(y)[x] >= 128)
                picture.ScanLine(y)[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    return picture;
}

TPicture ToPicture(Magick::Image& image, TMagickDepth depth) {
    CheckImageSize(static_cast<long long>(image.columns()), static_cast<long long>(image.rows()));
    if (depth == TMagickDepth::Stored && image.matte())
        return Export(image, "BGRA", TPixelFormat::Bit32);
    if (image.classType() == MagickCore::PseudoClass && image.constImage()->colors > 0 &&
        image.constImage()->colors <= 256 && !image.matte())
        return ExportIndexed(image);
    if (IsGray(image)) return ExportGray(image);
    return Export(image, "BGR", TPixelFormat::Bit24);
}

[[noreturn]] void Rethrow(const Magick::Exception& e, const std::string& coder) {
    // Beyond the limits set above: said like every other reader says it.
    if (dynamic_cast<const Magick::ErrorResourceLimit*>(&e) ||
        dynamic_cast<const Magick::WarningResourceLimit*>(&e) ||
        std::string(e.what()).find("ExceedsLimit") != std::string::npos ||
        std::string(e.what()).find("exceeds limit") != std::string::npos)
        throw EImageError("Image too large");
    std::string message = e.what();
    // The library's texts start with the program name and end with the source place.
    if (const std::size_t at = message.find(" @ "); at != std::string::npos) message.resize(at);
    if (const std::size_t colon = message.find(": "); colon != std::string::npos && colon < 40)
        message.erase(0, colon + 2);
    throw EImageError(coder + " image: " + message);
}

} // namespace

TPicture DecodeWithMagick(const TBytes& bytes, const std::string& coder, TMagickDepth depth) {
    PrepareLibrary();
    if (bytes.empty()) throw EImageError(coder + " image: the file is empty");
    CheckHeaderForMagick(bytes, coder);
    TReadDeadline deadline{std::chrono::steady_clock::now() + kReadTimeLimit};
    try {
        Magick::Image image;
        image.quiet(true);
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), OnProgress, &deadline);
        image.subImage(0);
        image.subRange(1);
        image.magick(coder);
        // A placeable metafile says how many of its units make an inch: drawn at that
        // density, one unit is one pixel and embedded bitmaps are not resampled.
        if (coder == "WMF" && bytes.size() >= 22 && GetLE32(bytes.data()) == 0x9AC6CDD7u &&
            GetLE16(bytes.data() + 14) > 0)
            image.density(Magick::Geometry(GetLE16(bytes.data() + 14), GetLE16(bytes.data() + 14)));
        image.read(Magick::Blob(bytes.data(), bytes.size()));
        if (deadline.Passed) throw EImageError(coder + " image: reading took too long");
        // The picture keeps no pointer to the deadline once read.
        MagickCore::SetImageProgressMonitor(image.image(), nullptr, nullptr);
        if (image.columns() == 0 || image.rows() == 0)
            throw EImageError(coder + " image: no picture in the file");
        if (coder == "TGA") ApplyOrientation(image);
        return ToPicture(image, depth);
    } catch (const Magick::Exception& e) {
        if (deadline.Passed) throw EImageError(coder + " image: reading took too long");
        Rethrow(e, coder);
    }
}

void ReadWithMagick(const std::string& fileName, const std::string& coder, TPicture& picture,
                    TMagickDepth depth) {
    picture = DecodeWithMagick(ReadFileBytes(fileName), coder, depth);
}

TBytes EncodeWithMagick(const TPicture& source, const std::string& coder) {
    PrepareLibrary();
    if (source.Empty()) throw EImageError("Cannot write an empty picture");
    TPicture picture = source;
    NormalizeTo24Or32(picture);
    // Sun raster and Targa keep a 32-bit picture's alpha; the others get 24 bits.
    const bool alpha =
        picture.PixelFormat == TPixelFormat::Bit32 && (coder == "SUN" || coder == "TGA");
    if (picture.PixelFormat == TPixelFormat::Bit32 && !alpha) {
        TPicture rgb;
        rgb.SetSize(TPixelFormat::Bit24, picture.Width, picture.Height);
        for (std::size_t i = 0, n = std::size_t(picture.Width) * picture.Height; i < n; ++i)
            std::copy_n(picture.Data.data() + 4 * i, 3, rgb.Data.data() + 3 * i);
        picture = std::move(rgb);
    }
    try {
        Magick::Image image(std::size_t(picture.Width), std::size_t(picture.Height),
                            alpha ? "BGRA" : "BGR", Magick::CharPixel, picture.Data.data());
        image.depth(8);
        image.magick(coder);
        if (!alpha) image.matte(false);
        if (coder == "TGA") image.orientation(MagickCore::TopLeftOrientation);
        if (coder == "GIF") {
            image.quantizeColors(256);
            image.quantizeDitherMethod(MagickCore::FloydSteinbergDitherMethod);
            image.quantizeDither(true);
            image.quantize();
        }
        Magick::Blob blob;
        image.write(&blob);
        const auto* data = static_cast<const std::uint8_t*>(blob.data());
        return TBytes(data, data + blob.length());
    } catch (const Magick::Exception& e) {
        Rethrow(e, coder);
    }
}

void WriteWithMagick(const std::string& fileName, const std::string& coder,
                     const TPicture& picture) {
    WriteFileBytes(fileName, EncodeWithMagick(picture, coder));
}

} // namespace vz
