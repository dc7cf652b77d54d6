#include "imaging/files/AdaFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/AdaMultiImage.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/ByteStream.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <sstream>

namespace vz {

namespace {

const std::string kMainName = "MAIN";
constexpr char kRootID[] = "ION*";

// The root chunk's length (big-endian, after its ID) must fit in the file: a file
// cut short is refused instead of reading as a container without entries.
void CheckContainerLength(const TBytes& bytes) {
    if (bytes.size() < 8) throw EImageError("Corrupt ADA image: file is truncated");
    const std::uint64_t length = (std::uint64_t(bytes[4]) << 24) | (bytes[5] << 16) |
                                 (bytes[6] << 8) | std::uint64_t(bytes[7]);
    if (length > bytes.size() - 8) throw EImageError("Corrupt ADA image: file is truncated");
}

// Intensity of a pixel of the alpha image, as the alpha of the main image.
std::uint8_t AlphaOfGrey(const std::uint8_t* bgr) {
    return std::uint8_t((61 * bgr[2] + 174 * bgr[1] + 21 * bgr[0]) / 256);
}

TPicture MergeAlpha(const TPicture& main, const TPicture& alpha) {
    if (alpha.Width != main.Width || alpha.Height != main.Height)
        throw EImageError("Corrupt ADA image: the alpha image does not match the image size");
    TPicture out;
    out.SetSize(TPixelFormat::Bit32, main.Width, main.Height);
    const std::size_t n = std::size_t(main.Width) * main.Height;
    const std::uint8_t* s = main.Data.data();
    const std::uint8_t* a = alpha.Data.data();
    std::uint8_t* d = out.Data.data();
    for (std::size_t i = 0; i < n; ++i, s += 3, a += 3, d += 4) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        d[3] = AlphaOfGrey(a);
    }
    return out;
}

// The picture as 32-bit with every alpha byte 255 (any depth but 24 and 32 bits).
TPicture As32Bit(const TPicture& picture) {
    return Bitmap32ToPicture(PictureToBitmap32(picture));
}

// A 24-bit grey picture whose red, green and blue are the alpha of each pixel: 255
// everywhere for a picture without alpha.
TPicture AlphaAsGrey(const TPicture& picture) {
    TPicture grey;
    grey.SetSize(TPixelFormat::Bit24, picture.Width, picture.Height);
    if (picture.PixelFormat != TPixelFormat::Bit32) {
        std::fill(grey.Data.begin(), grey.Data.end(), std::uint8_t(255));
        return grey;
    }
    const std::size_t n = std::size_t(picture.Width) * picture.Height;
    for (std::size_t i = 0; i < n; ++i)
        grey.Data[3 * i] = grey.Data[3 * i + 1] = grey.Data[3 * i + 2] = picture.Data[4 * i + 3];
    return grey;
}

// Lends the caller's picture to the writer without copying it, and gives it back
// however the writing ends.
void AddMainImage(TAdaMultiImage& ada, TPicture& picture) {
    ada.SetBitmap(std::move(picture));
    try {
        ada.AddNormalImage(kMainName);
    } catch (...) {
        picture = ada.TakeBitmap();
        throw;
    }
    picture = ada.TakeBitmap();
}

// The decoded 24-bit preview back at the depth the caller's picture had.
TPicture AtDepth(const TPicture& decoded, TPixelFormat depth) {
    if (depth != TPixelFormat::Bit32 || decoded.Empty()) return decoded;
    return Bitmap32ToPicture(PictureToBitmap32(decoded));
}

} // namespace

void ReadAda(const std::string& fileName, TPicture& picture) {
    const TBytes bytes = ReadFileBytes(fileName);
    // A foreign file simply yields no images, but a container of our own that yields
    // none is damaged, and is not shown as an empty picture.
    const bool container = bytes.size() >= 4 && std::equal(kRootID, kRootID + 4, bytes.begin());
    if (container) CheckContainerLength(bytes);
    TByteStream stream(bytes);
    TAdaMultiImage ada;
    if (!ada.LoadFromStream(stream) && container)
        throw EImageError("Corrupt ADA image: unknown version");
    ReadAdaImages(ada, picture);
    if (container && picture.Empty()) throw EImageError("Corrupt ADA image: no image in the file");
}

void ReadAdaStream(std::istream& stream, TPicture& picture) {
    TAdaMultiImage ada;
    ada.LoadFromStream(stream);
    ReadAdaImages(ada, picture);
}

void ReadAdaImages(TAdaMultiImage& ada, TPicture& picture) {
    const TNode first = ada.NextImage();
    TPicture main = ada.TakeBitmap();
    const TNode second = ada.NextImage();
    if (second.Kind == 1 && second.EntryID == TAdaImage::kAlphaID && second.Name == first.Name &&
        !main.Empty())
        main = MergeAlpha(main, ada.Bitmap());
    picture = std::move(main);
}

void WriteAda(const std::string& fileName, TPicture& picture, const TSaveOptions& options) {
    if (!options.Preview) RefuseEmptyPicture(picture);
    TAdaMultiImage ada;
    ada.Header = TAdaHeader::FromBytes(options.AdaHeader);
    ada.JpegQuality = options.JpegQuality;
    ada.JpegProgressive = options.JpegProgressive;

    // A 24-bit picture gives the same entries as its 32-bit form with alpha 255, so
    // only other depths are converted.
    const TPixelFormat depth = picture.PixelFormat;
    const bool direct = depth == TPixelFormat::Bit24 || depth == TPixelFormat::Bit32;
    TPicture converted = direct ? TPicture{} : As32Bit(picture);
    TPicture& source = direct ? picture : converted;
    TPicture alpha = options.AdaAlpha ? AlphaAsGrey(source) : TPicture{};
    AddMainImage(ada, source);
    if (options.AdaAlpha) {
        ada.SetBitmap(std::move(alpha));
        ada.AddAlphaImage(kMainName);
    }

    if (options.Preview) {
        std::stringstream memory(std::ios::in | std::ios::out | std::ios::binary);
        ada.SaveToStream(memory);
        memory.seekg(0);
        TAdaMultiImage back;
        back.LoadFromStream(memory);
        back.NextImage();
        picture = AtDepth(back.Bitmap(), depth);
        return;
    }
    WriteThroughTempFile(fileName, [&](const std::string& tempName) {
        std::ofstream out(tempName, std::ios::binary | std::ios::trunc);
        ada.SaveToStream(out);
        out.close(); // flushes; a full disk shows here at the latest
        if (!out) throw EImageError("Cannot write file \"" + fileName + "\"");
    });
}

} // namespace vz
