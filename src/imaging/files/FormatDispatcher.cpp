/*
 * Chooses a reader or writer from a file's extension and keeps the loaded picture between load and
 * save. ReadKindOf and WriteKindOf store the extension in extension_ for the steps after them. A
 * load either fills Picture with pixels widened to 24 or 32 bits, or leaves Picture as a
 * description without pixels while the bitmap sits in pictureSource_. PreparedPicture turns that
 * pending state into pixels before most saves. Saving reads the metadata named by MetadataOrigin
 * and passes it to a plugin, a plain writer or an option writer.
 */
#include "imaging/files/FormatDispatcher.h"

#include "imaging/effects/Orientation.h"
#include "imaging/files/AdaFormat.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/GifFormat.h"
#include "imaging/files/IconFormat.h"
#include "imaging/files/IlbmFormat.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/MagickBridge.h"
#include "imaging/files/MagickFormats.h"
#include "imaging/files/MetadataOrientation.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/Picture24.h"
#include "imaging/files/PictureRegistry.h"
#include "imaging/files/PngFormat.h"
#include "imaging/files/RsbFormat.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/SgiWriter.h"
#include "imaging/files/SimpleFormats.h"
#include "imaging/files/TiffFormat.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "imaging/files/WbmpFormat.h"
#include "imaging/files/XpmFormat.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace vz {

namespace {

// Guards the default dialog, which the setter replaces and each constructor copies.
std::mutex dialogMutex;
TSaveOptionsPrompt& DefaultDialog() {
    static TSaveOptionsPrompt dialog;
    return dialog;
}

// Atomic, so setting and reading it needs no lock.
std::atomic<bool>& DefaultOrientation() {
    static std::atomic<bool> apply{true};
    return apply;
}

// The formats whose files carry an EXIF orientation that their readers leave alone.
bool CarriesOrientation(TReadKind kind, const std::string& extension) {
    // JPEG and TIFF are recognised by read kind, PNG and WebP only by the extension string.
    return kind == TReadKind::Jpeg || kind == TReadKind::Tiff || extension == ".PNG" ||
           extension == ".WEBP";
}

// The reader of each read kind. A kind whose reader is not part of this build
// raises EUnsupportedFormatError.
void ReadByKind(TReadKind kind, const std::string& extension, const std::string& fileName,
                TPicture& picture) {
    switch (kind) {
    case TReadKind::Ada:
        ReadAda(fileName, picture);
        return;
    case TReadKind::Bmp:
        ReadBmp(fileName, picture);
        return;
    case TReadKind::Jpeg:
        ReadJpeg(fileName, picture);
        return;
    case TReadKind::Tiff:
        ReadTiff(fileName, picture);
        return;
    case TReadKind::Gif:
        ReadGif(fileName, picture);
        return;
    case TReadKind::SunRaster:
        ReadWithMagick(fileName, "SUN", picture, TMagickDepth::Stored);
        return;
    case TReadKind::Magick:
        ReadMagickFormat(fileName, picture);
        return;
    case TReadKind::PictureRegistry:
        ReadPictureRegistry(fileName, picture);
        return;
    case TReadKind::SimpleFormat:
        // A header that is not accepted is reported rather than showing the old picture.
        if (!ReadSimpleFormat(fileName, picture))
            throw EImageError("Not a valid " + extension.substr(1) + " file");
        return;
    case TReadKind::Wbmp:
        if (!ReadWbmp(fileName, picture)) throw EImageError("Not a valid WBMP file");
        return;
    case TReadKind::Xpm:
        ParseXpm(fileName, picture);
        return;
    case TReadKind::Rsb:
        ReadRsb(fileName, picture);
        return;
    case TReadKind::Ilbm:
        ReadIlbm(fileName, picture);
        return;
    case TReadKind::Icon:
        ReadIconFile(fileName, picture);
        return;
    default:
        throw EUnsupportedFormatError();
    }
}

// An option writer's save with the metadata put in: a JPEG is encoded in memory so
// the metadata goes in before the one write of the file; other kinds get it after.
void WriteCarrying(const TMetadataSnapshot& metadata, TWriteKind kind, const std::string& fileName,
                   TPicture& picture, const TSaveOptions& options) {
    // A preview gets no metadata at all, on either path.
    if (kind == TWriteKind::Jpeg && !options.Preview) {
        metadata.WriteWith(fileName,
                           EncodeJpeg(picture, options.JpegQuality, options.JpegProgressive),
                           picture.Width, picture.Height);
        return;
    }
    RunOptionWriter(kind, fileName, picture, options);
    // Other kinds write the file first, and the metadata is then added to the written file.
    if (!options.Preview) metadata.WriteInto(fileName, picture.Width, picture.Height);
}

// The plain writer of each write kind without options (Ada, Jpeg, Jpeg2000 and Tiff
// go through the option writers).
void WriteByKind(TWriteKind kind, const std::string& fileName, const TPicture& picture) {
    switch (kind) {
    case TWriteKind::Bmp:
        WriteBmp(fileName, picture);
        return;
    case TWriteKind::Png:
        WritePng(fileName, picture);
        return;
    case TWriteKind::Gif:
    // GIF is written by the same writer as the generic formats.
    case TWriteKind::Magick:
        WriteMagickFormat(fileName, picture);
        return;
    case TWriteKind::SunRaster:
        WriteWithMagick(fileName, "SUN", picture);
        return;
    case TWriteKind::Targa:
        WriteWithMagick(fileName, "TGA", picture);
        return;
    case TWriteKind::SimpleFormat:
        WriteSimpleFormat(fileName, picture);
        return;
    case TWriteKind::Sgi24:
        // Sgi24 converts to 24 bits first; Sgi32 passes the picture on as it is.
        WriteSgi(fileName, Picture24Of(picture));
        return;
    case TWriteKind::Sgi32:
        WriteSgi(fileName, picture);
        return;
    case TWriteKind::Wbmp:
        if (!WriteWbmp(picture, fileName)) throw EImageError("Cannot write an empty picture");
        return;
    case TWriteKind::Xpm:
        WriteXpm(fileName, picture);
        return;
    case TWriteKind::Rsb:
        WriteRsb(fileName, picture);
        return;
    case TWriteKind::Icon:
        TIconFormat::WriteIcon(fileName, picture);
        return;
    default:
        throw EUnsupportedFormatError();
    }
}

// These four kinds go through the option writers in WriteFile, never through WriteByKind.
bool KindHasOptions(TWriteKind writeKind) {
    return writeKind == TWriteKind::Ada || writeKind == TWriteKind::Jpeg ||
           writeKind == TWriteKind::Jpeg2000 || writeKind == TWriteKind::Tiff;
}

} // namespace

// Only dispatchers made after this call see the new dialog, since each constructor copies it.
void TFormatDispatcher::SetDefaultSaveOptionsDialog(TSaveOptionsPrompt dialog) {
    std::lock_guard lock(dialogMutex);
    DefaultDialog() = std::move(dialog);
}

void TFormatDispatcher::SetDefaultApplyOrientation(bool apply) {
    DefaultOrientation() = apply;
}

bool TFormatDispatcher::DefaultApplyOrientation() {
    return DefaultOrientation();
}

// ApplyOrientation and the dialog are taken from the defaults once here, so later changes to the
// defaults do not reach this dispatcher.
TFormatDispatcher::TFormatDispatcher()
    : ApplyOrientation(DefaultApplyOrientation()), saveOptions_(DefaultSaveOptions()) {
    std::lock_guard lock(dialogMutex);
    SaveOptionsDialog = DefaultDialog();
}

TReadKind TFormatDispatcher::ReadKindOf(const std::string& fileName) {
    // ReadByKind, CarriesOrientation and the plugin save read extension_ after this call, so it
    // must run first.
    extension_ = ExtensionOf(fileName);
    return ReadKindOfExtension(extension_);
}

TWriteKind TFormatDispatcher::WriteKindOf(const std::string& fileName) {
    extension_ = ExtensionOf(fileName);
    return WriteKindOfExtension(extension_);
}

// Also updates extension_, as WriteKindOf does.
bool TFormatDispatcher::HasSaveOptions(const std::string& fileName) {
    return KindHasOptions(WriteKindOf(fileName));
}

bool TFormatDispatcher::LoadImage(const std::string& fileName) {
    const TReadKind kind = ReadKindOf(fileName);
    // An unknown extension returns false before anything is read, leaving Picture as it was.
    if (kind == TReadKind::None) return false;
    // The read goes into a local, so a reader that throws leaves Picture and pictureSource_
    // untouched.
    TPicture loaded;
    ReadByKind(kind, extension_, fileName, loaded);
    Picture = std::move(loaded);
    pictureSource_ = TBitmap32();
    // The depth label is taken before normalisation widens the format, and the turn comes after
    // it.
    LabelAndNormalize();
    // MetadataOrigin records the source file and whether the picture was turned.
    MetadataOrigin = {fileName, TurnUpright(kind, fileName)};
    return true;
}

bool TFormatDispatcher::LoadImage(const std::string& fileName, TBitmap32& bitmap) {
    const TReadKind kind = ReadKindOf(fileName);
    if (kind == TReadKind::None) return false;
    TBitmap32 loaded;
    TPicture description;
    // A JPEG is turned upright while it is decoded; other files after.
    int orientation = 1;
    bool turned = false;
    if (kind == TReadKind::Jpeg) {
        // The file is read once; the orientation comes from the same bytes and the decoder applies
        // it, so no later turn is needed.
        const TPixelBytes bytes = ReadFileBuffer(fileName);
        if (ApplyOrientation && CarriesOrientation(kind, extension_))
            orientation = ReadOrientation(bytes, fileName);
        description = DecodeJpegInto(bytes, loaded, orientation);
        turned = true;
    } else if (kind == TReadKind::Bmp) {
        description = ReadBmpInto(fileName, loaded);
    } else {
        // Other kinds are read as a picture, widened, and copied into the bitmap. Their pixel
        // memory is then released, so the description keeps only the shape and format.
        ReadByKind(kind, extension_, fileName, description);
        const std::optional<TPixelFormat> stored = description.StoredFormat;
        const TPixelFormat format = description.PixelFormat;
        NormalizeTo24Or32(description);
        loaded = PictureToBitmap32(description);
        TPixelBytes().swap(description.Data);
        // The label below names the file's depth, not the widened one.
        description.StoredFormat = stored;
        description.PixelFormat = format;
    }
    DepthLabel = DepthLabelOf(description.StoredFormat.value_or(description.PixelFormat));
    // Outside 24 and 32 bits the description takes the format NormalizeTo24Or32 would give, so
    // PreparedPicture later builds pixels in that format, with no stored format or palette.
    if (description.PixelFormat != TPixelFormat::Bit24 &&
        description.PixelFormat != TPixelFormat::Bit32) {
        // What NormalizeTo24Or32 makes of the picture.
        description.PixelFormat = NormalizedFormatOf(description.PixelFormat);
        description.StoredFormat.reset();
        description.Palette.clear();
    }
    // Files other than JPEG have their orientation read from the file after decoding.
    if (!turned) orientation = UprightTurn(kind, fileName);
    if (orientation != 1) {
        if (!turned) OrientBitmap(loaded, orientation);
        // A turn may swap width and height, so the description takes the bitmap's new size;
        // without this the sizes would differ and PicturePending would be false.
        description.Width = loaded.Width();
        description.Height = loaded.Height();
    }
    // The bitmap is stored as pending before it is moved out to the caller.
    SetLoadedBitmap(loaded, std::move(description));
    MetadataOrigin = {fileName, orientation != 1};
    bitmap = std::move(loaded);
    return true;
}

int TFormatDispatcher::UprightTurn(TReadKind kind, const std::string& fileName) {
    // Orientation 1 means upright; it is returned when turning is off or the format carries no
    // orientation.
    if (!ApplyOrientation || !CarriesOrientation(kind, extension_)) return 1;
    return ReadOrientation(fileName);
}

bool TFormatDispatcher::TurnUpright(TReadKind kind, const std::string& fileName) {
    const int orientation = UprightTurn(kind, fileName);
    if (orientation == 1) return false;
    // Turns the already normalised Picture in place.
    OrientPicture(Picture, orientation);
    return true;
}

bool TFormatDispatcher::SaveImage(const std::string& fileName) {
    const TWriteKind kind = WriteKindOf(fileName);
    // An unknown extension returns false without writing anything.
    if (kind == TWriteKind::None) return false;
    RefuseEmptyPicture(Picture);
    // Read before writing: the target may be the very file the metadata comes from.
    const TMetadataSnapshot metadata = TMetadataSnapshot::Read(MetadataOrigin);
    WriteFile(kind, fileName, metadata);
    return true;
}

void TFormatDispatcher::WriteFile(TWriteKind kind, const std::string& fileName,
                                  const TMetadataSnapshot& metadata) {
    // A pending bitmap is written to BMP straight from pictureSource_ in Picture's format,
    // skipping the conversion, and pictureSource_ is kept.
    if (kind == TWriteKind::Bmp && PicturePending()) {
        WriteBmp(fileName, pictureSource_, Picture.PixelFormat);
        metadata.WriteInto(fileName, Picture.Width, Picture.Height);
        return;
    }
    // Every other path needs real pixels, so a pending bitmap is converted here and pictureSource_
    // is dropped.
    PreparedPicture();
    if (kind == TWriteKind::Plugin) {
        TImagePlugins::ProgramPlugins().SaveKeepingAlpha(fileName, extension_, Picture,
                                                         saveOptions_.PluginOptions);
        metadata.WriteInto(fileName, Picture.Width, Picture.Height);
        return;
    }
    if (!KindHasOptions(kind)) {
        WriteByKind(kind, fileName, Picture);
        metadata.WriteInto(fileName, Picture.Width, Picture.Height);
        return;
    }
    // The callback captures the metadata by reference, so it is valid only during this call.
    const TOptionWriter write = [&metadata](TWriteKind writeKind, const std::string& name,
                                            TPicture& picture, const TSaveOptions& options) {
        WriteCarrying(metadata, writeKind, name, picture, options);
    };
    // With the dialog enabled, the dialog calls write itself; calls made with options.Preview set
    // add no metadata.
    if (AskSaveOptions && SaveOptionsDialog) {
        SaveOptionsDialog(fileName, kind, Picture, write);
        return;
    }
    TSaveOptions options = saveOptions_;
    // Preview is forced off so that the file also gets its metadata.
    options.Preview = false;
    write(kind, fileName, Picture, options);
}

void TFormatDispatcher::SetBitmap(const TBitmap32& bitmap) {
    // Preparing right after taking the bitmap leaves Picture with pixels and no pending bitmap.
    TakeBitmap(bitmap);
    PreparedPicture();
}

void TFormatDispatcher::TakeBitmap(const TBitmap32& bitmap) {
    // An empty bitmap gives the empty picture, labelled as it always was.
    TPicture description;
    if (!bitmap.Empty()) {
        description.PixelFormat = TPixelFormat::Bit32;
        description.Width = bitmap.Width();
        description.Height = bitmap.Height();
    }
    SetLoadedBitmap(bitmap, std::move(description));
    // Taken after SetLoadedBitmap, so the label names Picture's format: 32 bits, or the default
    // format of an empty picture.
    DepthLabel = DepthLabelOf(Picture.PixelFormat);
}

void TFormatDispatcher::SetLoadedBitmap(const TBitmap32& bitmap, TPicture description) {
    // Any pixels in the description are discarded, so Picture stays pending until PreparedPicture.
    TPixelBytes().swap(description.Data);
    Picture = std::move(description);
    pictureSource_ = bitmap;
}

bool TFormatDispatcher::PicturePending() const {
    // A 640 by 480 description with a 640 by 480 bitmap is pending. A bitmap of another size is
    // not pending and is simply dropped by PreparedPicture.
    return Picture.Data.empty() && !Picture.Empty() && pictureSource_.Width() == Picture.Width &&
           pictureSource_.Height() == Picture.Height;
}

const TPicture& TFormatDispatcher::PreparedPicture() {
    if (PicturePending()) {
        // The new pixels take over the description's palette, stored format and colour profile.
        TPicture made = BitmapToPicture(pictureSource_, Picture.PixelFormat);
        made.Palette = std::move(Picture.Palette);
        made.StoredFormat = Picture.StoredFormat;
        made.IccProfile = std::move(Picture.IccProfile);
        Picture = std::move(made);
    }
    // The bitmap is dropped even when nothing was pending.
    pictureSource_ = TBitmap32();
    return Picture;
}

void TFormatDispatcher::LabelAndNormalize() {
    // The label comes first, because normalisation may widen the format the label should name.
    DepthLabel = DepthLabelOf(Picture.StoredFormat.value_or(Picture.PixelFormat));
    NormalizeTo24Or32(Picture);
}

bool LoadBitmap32(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap) {
    return images.LoadImage(fileName, bitmap);
}

} // namespace vz
