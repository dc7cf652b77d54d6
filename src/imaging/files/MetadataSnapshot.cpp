#include "imaging/files/MetadataSnapshot.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/RgbProfile.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"
#include "imaging/files/JpegComment.h"
#include "imaging/files/MetadataLibrary.h"
#include "imaging/files/WebpProfile.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/jp2image.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <iostream>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vz {

namespace {

// A profile beyond this is not a colour profile anyone made on purpose.
constexpr std::size_t kMaxCarriedIccBytes = 16u << 20;
// The comment length the program's own comment writer keeps.
constexpr std::size_t kMaxCommentBytes = 65530;

// Tags of the first directory that describe how a TIFF stores its pixels (or which
// hold blocks carried separately); copied into another file they would describe
// pixels that are not there.
constexpr std::uint16_t kLayoutTags[] = {
    0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a,
    0x0111, 0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011c, 0x0120, 0x0121, 0x0122, 0x0123,
    0x0124, 0x0125, 0x013d, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x0152, 0x0153,
    0x0154, 0x0155, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206, 0x0207, 0x0208, 0x0209,
    0x0211, 0x0212, 0x02bc, 0x83bb, 0x8649, 0x8773, 0x935c};

bool IsLayoutTag(const Exiv2::Exifdatum& datum) {
    if (datum.groupName() != "Image") return false;
    return std::find(std::begin(kLayoutTags), std::end(kLayoutTags), datum.tag()) !=
           std::end(kLayoutTags);
}

// Directories of further pictures in a TIFF (reduced images, previews).
bool IsOtherPictureGroup(const std::string& group) {
    return group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 ||
           (group.rfind("Image", 0) == 0 && group != "Image") || group == "Thumbnail";
}

Exiv2::ExifData CarriedExif(const Exiv2::ExifData& source) {
    Exiv2::ExifData exif;
    for (const Exiv2::Exifdatum& datum : source)
        if (!IsLayoutTag(datum) && !IsOtherPictureGroup(datum.groupName())) exif.add(datum);
    Exiv2::ExifThumb(exif).erase();
    return exif;
}

std::vector<std::uint8_t> CarriedIcc(Exiv2::Image& image, const std::string& fileName) {
    if (!image.iccProfileDefined()) return {};
    const Exiv2::DataBuf* profile = image.iccProfile();
    const std::size_t size = std::size_t(std::max(0L, profile->size_));
    if (size > kMaxCarriedIccBytes) {
        std::cerr << "Ignoring the colour profile of " << fileName << ": " << size << " bytes\n";
        return {};
    }
    // Every file this program writes holds red, green and blue (or a palette of them).
    std::vector<std::uint8_t> rgb = ProfileForRgbPixels({profile->pData_, size});
    if (rgb.empty())
        std::cerr << "Leaving out the colour profile of " << fileName
                  << ": it does not describe red, green and blue pixels\n";
    return rgb;
}

// The comment as the program's comment routines read it (the last of several), for
// the JPEG files only: other kinds have no JPEG comment.
std::string CarriedComment(const Exiv2::Image& image, const std::string& fileName) {
    if (image.imageType() != Exiv2::ImageType::jpeg) return {};
    try {
        return ReadJPEGComment(fileName).substr(0, kMaxCommentBytes);
    } catch (const EImageError& e) {
        std::cerr << "Ignoring the comment of " << fileName << ": " << e.what() << '\n';
        return {};
    }
}

bool CanWrite(const Exiv2::Image& image, Exiv2::MetadataId kind) {
    return (image.checkMode(kind) & Exiv2::amWrite) != 0;
}

// The library's table of what each kind can hold leaves the profile out; these are
// the kinds whose writers put it where readers look for it. (Its WebP writer names
// the profile's chunk wrongly, which breaks the file for every WebP reader: WebP
// profiles go in through libwebp's muxer instead.)
bool CanWriteProfile(const Exiv2::Image& image) {
    const int type = image.imageType();
    return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::png ||
           type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::jp2;
}

// Sets an existing entry to `text` (parsed as the entry's own type).
template <typename TData, typename TKey>
void Restate(TData& data, const char* key, const std::string& text) {
    const auto entry = data.findKey(TKey(key));
    if (entry != data.end()) entry->setValue(text);
}

// The target's own EXIF (a TIFF keeps its layout there) with the source's entries
// over it.
Exiv2::ExifData MergedExif(const Exiv2::ExifData& target, const Exiv2::ExifData& carried) {
    Exiv2::ExifData merged = target;
    for (const Exiv2::Exifdatum& datum : carried) {
        const auto entry = merged.findKey(Exiv2::ExifKey(datum.key()));
        if (entry == merged.end())
            merged.add(datum);
        else
            entry->setValue(&datum.value());
    }
    return merged;
}

// The file mapped privately: the library reads the few segments it needs and copies
// the rest once while rewriting, with no buffer of our own to fill first. Some of its
// writers patch the bytes in place (a TIFF's directories), which lands in private
// copies of those pages, never in the file.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& fileName) {
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw EImageError("Cannot open file \"" + fileName + "\"");
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            size_ = std::size_t(st.st_size);
            void* data = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) data_ = static_cast<const std::uint8_t*>(data);
        }
        ::close(fd);
        if (!data_) throw EImageError("Cannot read file \"" + fileName + "\"");
    }
    ~TMappedFile() { ::munmap(const_cast<std::uint8_t*>(data_), size_); }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The rewritten file as the library holds it in memory.
std::span<const std::uint8_t> BytesOf(Exiv2::BasicIo& io) {
    io.open();
    const long size = io.size();
    const Exiv2::byte* data = io.mmap();
    if (!data || size < 0) throw EImageError("Cannot gather the rewritten file");
    return {data, std::size_t(size)};
}

} // namespace

struct TMetadataSnapshot::TData {
    bool TurnedUpright = false;
    Exiv2::ExifData Exif;
    Exiv2::IptcData Iptc;
    Exiv2::XmpData Xmp;
    std::vector<std::uint8_t> Icc;
    std::string Comment;
};

TMetadataSnapshot::TMetadataSnapshot() = default;
TMetadataSnapshot::~TMetadataSnapshot() = default;
TMetadataSnapshot::TMetadataSnapshot(const TMetadataSnapshot&) = default;
TMetadataSnapshot& TMetadataSnapshot::operator=(const TMetadataSnapshot&) = default;

TMetadataSnapshot TMetadataSnapshot::Read(const TMetadataOrigin& origin) {
    TMetadataSnapshot snapshot;
    if (origin.FileName.empty()) return snapshot;
    try {
        std::string problem;
        const std::unique_ptr<Exiv2::Image> image = OpenMetadataPartly(origin.FileName, problem);
        if (!image) return snapshot;
        if (!problem.empty())
            std::cerr << "Keeping only the readable metadata of " << origin.FileName << ": "
                      << problem << '\n';
        auto data = std::make_shared<TData>();
        data->TurnedUpright = origin.TurnedUpright;
        data->Exif = CarriedExif(image->exifData());
        data->Iptc = image->iptcData();
        data->Xmp = image->xmpData();
        data->Icc = CarriedIcc(*image, origin.FileName);
        data->Comment = CarriedComment(*image, origin.FileName);
        snapshot.data_ = std::move(data);
    } catch (const std::exception& e) {
        std::cerr << "Ignoring the unreadable metadata of " << origin.FileName << ": " << e.what()
                  << '\n';
    }
    return snapshot;
}

bool TMetadataSnapshot::Empty() const {
    return !data_ || (data_->Exif.empty() && data_->Iptc.empty() && data_->Xmp.empty() &&
                      data_->Icc.empty() && data_->Comment.empty());
}

void TMetadataSnapshot::WriteInto(const std::string& fileName, int width, int height) const {
    if (Empty()) return;
    // The library reads the bytes where they are: they must outlive the rewrite.
    const TMappedFile written(fileName);
    Write(fileName, written.Bytes(), width, height, false);
}

void TMetadataSnapshot::WriteWith(const std::string& fileName,
                                  std::span<const std::uint8_t> encoded, int width,
                                  int height) const {
    if (Empty()) {
        WriteFileBytes(fileName, encoded);
        return;
    }
    try {
        Write(fileName, encoded, width, height, true);
    } catch (const EImageError&) {
        WriteFileBytes(fileName, encoded); // the picture is saved all the same
        throw;
    }
}

void TMetadataSnapshot::Write(const std::string& fileName, std::span<const std::uint8_t> bytes,
                              int width, int height, bool evenUnchanged) const {
    const TData& data = *data_;
    try {
        const std::unique_ptr<Exiv2::Image> image = OpenMetadata(bytes);
        if (!image) {
            if (evenUnchanged) WriteFileBytes(fileName, bytes);
            return;
        }
        bool changed = false;
        if (!data.Exif.empty() && CanWrite(*image, Exiv2::mdExif)) {
            Exiv2::ExifData exif = MergedExif(image->exifData(), data.Exif);
            if (data.TurnedUpright)
                Restate<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.Orientation", "1");
            Restate<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelXDimension",
                                                     std::to_string(width));
            Restate<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelYDimension",
                                                     std::to_string(height));
            image->setExifData(exif);
            changed = true;
        }
        if (!data.Iptc.empty() && CanWrite(*image, Exiv2::mdIptc)) {
            image->setIptcData(data.Iptc);
            changed = true;
        }
        if (!data.Xmp.empty() && CanWrite(*image, Exiv2::mdXmp)) {
            Exiv2::XmpData xmp = data.Xmp;
            if (data.TurnedUpright)
                Restate<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.Orientation", "1");
            Restate<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelXDimension",
                                                   std::to_string(width));
            Restate<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelYDimension",
                                                   std::to_string(height));
            image->setXmpData(xmp);
            changed = true;
        }
        if (!data.Icc.empty() && CanWriteProfile(*image)) {
            Exiv2::DataBuf profile(data.Icc.data(), long(data.Icc.size()));
            try {
                image->setIccProfile(profile, true);
                changed = true;
            } catch (const Exiv2::AnyError& e) {
                std::cerr << "Leaving out a colour profile that is not one: " << e.what() << '\n';
            }
        }
        if (!data.Comment.empty() && image->imageType() == Exiv2::ImageType::jpeg) {
            image->setComment(data.Comment);
            changed = true;
        }
        const bool webp = image->imageType() == Exiv2::ImageType::webp;
        const std::vector<std::uint8_t> webpIcc =
            webp ? CheckedIccProfile(data.Icc) : std::vector<std::uint8_t>();
        if (webp && webpIcc.empty() && !data.Icc.empty())
            std::cerr << "Leaving out a colour profile that is not one\n";
        const bool webpProfile = !webpIcc.empty();
        if (!changed && !webpProfile) {
            if (evenUnchanged) WriteFileBytes(fileName, bytes);
            return;
        }
        if (changed) image->writeMetadata();
        const std::span<const std::uint8_t> rewritten = changed ? BytesOf(image->io()) : bytes;
        if (webpProfile)
            WriteFileBytes(fileName, WebpWithIccProfile(rewritten, webpIcc));
        else
            WriteFileBytes(fileName, rewritten);
    } catch (const Exiv2::AnyError& e) {
        throw EImageError("Cannot write the metadata into " + fileName + ": " + e.what());
    }
}

} // namespace vz
