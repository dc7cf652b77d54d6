#include "imaging/files/FormatDispatcher.h"

#include "imaging/files/AdaFormat.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/GifFormat.h"
#include "imaging/files/IconFormat.h"
#include "imaging/files/IlbmFormat.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/MagickBridge.h"
#include "imaging/files/MagickFormats.h"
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

#include <mutex>

namespace vz {

namespace {

std::mutex dialogMutex;
TSaveOptionsPrompt& DefaultDialog() {
    static TSaveOptionsPrompt dialog;
    return dialog;
}

// The reader of each read kind. A kind whose reader is not part of this build
// raises EUnsupportedFormatError.
void ReadByKind(int kind, const std::string& extension, const std::string& fileName,
                TPicture& picture) {
    switch (kind) {
    case 1:
        ReadAda(fileName, picture);
        return;
    case 2:
        ReadBmp(fileName, picture);
        return;
    case 3:
        ReadJpeg(fileName, picture);
        return;
    case 4:
        ReadTiff(fileName, picture);
        return;
    case 5:
        ReadGif(fileName, picture);
        return;
    case 6:
        ReadWithMagick(fileName, "SUN", picture, TMagickDepth::Stored);
        return;
    case 7:
        ReadMagickFormat(fileName, picture);
        return;
    case 8:
        ReadPictureRegistry(fileName, picture);
        return;
    case 9:
        // A header that is not accepted is reported rather than showing the old picture.
        if (!ReadSimpleFormat(fileName, picture))
            throw EImageError("Not a valid " + extension.substr(1) + " file");
        return;
    case 10:
        if (!ReadWbmp(fileName, picture)) throw EImageError("Not a valid WBMP file");
        return;
    case 11:
        ParseXpm(fileName, picture);
        return;
    case 12:
        ReadRsb(fileName, picture);
        return;
    case 13:
        ReadIlbm(fileName, picture);
        return;
    case 14:
        ReadIconFile(fileName, picture);
        return;
    default:
        throw EUnsupportedFormatError();
    }
}

// The plain writer of each write kind without options (1, 3, 4, 6 go through the
// option writers).
void WriteByKind(int kind, const std::string& fileName, const TPicture& picture) {
    switch (kind) {
    case 2:
        WriteBmp(fileName, picture);
        return;
    case 5:
        WritePng(fileName, picture);
        return;
    case 7:
    case 10:
        WriteMagickFormat(fileName, picture);
        return;
    case 8:
        WriteWithMagick(fileName, "SUN", picture);
        return;
    case 9:
        WriteWithMagick(fileName, "TGA", picture);
        return;
    case 11:
        WriteSimpleFormat(fileName, picture);
        return;
    case 12:
        WriteSgi(fileName, Picture24Of(picture));
        return;
    case 13:
        WriteSgi(fileName, picture);
        return;
    case 14:
        if (!WriteWbmp(picture, fileName)) throw EImageError("Cannot write an empty picture");
        return;
    case 15:
        WriteXpm(fileName, picture);
        return;
    case 16:
        WriteRsb(fileName, picture);
        return;
    case 17:
        TIconFormat::WriteIcon(fileName, picture);
        return;
    default:
        throw EUnsupportedFormatError();
    }
}

bool KindHasOptions(int writeKind) {
    return writeKind == 1 || writeKind == 3 || writeKind == 4 || writeKind == 6;
}

} // namespace

void TFormatDispatcher::SetDefaultSaveOptionsDialog(TSaveOptionsPrompt dialog) {
    std::lock_guard lock(dialogMutex);
    DefaultDialog() = std::move(dialog);
}

TFormatDispatcher::TFormatDispatcher() : saveOptions_(DefaultSaveOptions()) {
    std::lock_guard lock(dialogMutex);
    SaveOptionsDialog = DefaultDialog();
}

int TFormatDispatcher::ReadKindOf(const std::string& fileName) {
    extension_ = ExtensionOf(fileName);
    return ReadKindOfExtension(extension_);
}

int TFormatDispatcher::WriteKindOf(const std::string& fileName) {
    extension_ = ExtensionOf(fileName);
    return WriteKindOfExtension(extension_);
}

bool TFormatDispatcher::HasSaveOptions(const std::string& fileName) {
    return KindHasOptions(WriteKindOf(fileName));
}

bool TFormatDispatcher::LoadImage(const std::string& fileName) {
    const int kind = ReadKindOf(fileName);
    if (kind == 0) return false;
    TPicture loaded;
    ReadByKind(kind, extension_, fileName, loaded);
    Picture = std::move(loaded);
    LabelAndNormalize();
    return true;
}

bool TFormatDispatcher::SaveImage(const std::string& fileName) {
    const int kind = WriteKindOf(fileName);
    if (kind == 0) return false;
    if (!KindHasOptions(kind)) {
        WriteByKind(kind, fileName, Picture);
        return true;
    }
    if (AskSaveOptions && SaveOptionsDialog) {
        SaveOptionsDialog(fileName, kind, Picture);
        return true;
    }
    TSaveOptions options = saveOptions_;
    options.Preview = false;
    RunOptionWriter(kind, fileName, Picture, options);
    return true;
}

void TFormatDispatcher::SetBitmap(const TBitmap32& bitmap) {
    Picture = Bitmap32ToPicture(bitmap);
    DepthLabel = DepthLabelOf(Picture.PixelFormat);
}

void TFormatDispatcher::LabelAndNormalize() {
    DepthLabel = DepthLabelOf(Picture.PixelFormat);
    NormalizeTo24Or32(Picture);
}

bool LoadBitmap32(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap) {
    if (!images.LoadImage(fileName)) return false;
    bitmap = PictureToBitmap32(images.Picture);
    return true;
}

} // namespace vz
