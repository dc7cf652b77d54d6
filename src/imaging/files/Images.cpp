/*
 * Loads and saves pictures by file extension. ReadKindOf and WriteKindOf store the extension in
 * extension_ and map it to a kind number, and LoadImage and SaveImage dispatch on that kind to the
 * format readers and writers. Write kinds 1, 3, 4 and 6 go through the save-options dialog or the
 * option writers; the others go to plain writers. A process-wide default dialog, guarded by a
 * mutex, is copied into each TImages when it is constructed.
 */
#include "imaging/files/Images.h"

#include "imaging/files/AdaFormat.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/FormatErrors.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/GifFormat.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/PngFormat.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/TiffFormat.h"

#include <mutex>

namespace vz {

namespace {

// Guards the shared default dialog, which SetDefaultSaveOptionsDialog may replace while
// constructors copy it.
std::mutex dialogMutex;
TSaveOptionsDialog& DefaultDialog() {
    static TSaveOptionsDialog dialog;
    return dialog;
}

// The reader of each read kind. A kind whose reader is not part of this build
// raises EUnsupportedFormat.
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
    // Kind 8 is read only when the extension, as ExtensionOf gave it, is ".PNG"; any other
    // extension of this kind raises EUnsupportedFormat.
    case 8:
        if (extension == ".PNG") {
            ReadPng(fileName, picture);
            return;
        }
        throw EUnsupportedFormat();
    default:
        throw EUnsupportedFormat();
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
    default:
        throw EUnsupportedFormat();
    }
}

// SaveImage and HasSaveOptions use this to send a kind to the dialog or option writers instead of
// WriteByKind.
bool KindHasOptions(int writeKind) {
    return writeKind == 1 || writeKind == 3 || writeKind == 4 || writeKind == 6;
}

} // namespace

void TImages::SetDefaultSaveOptionsDialog(TSaveOptionsDialog dialog) {
    std::lock_guard lock(dialogMutex);
    DefaultDialog() = std::move(dialog);
}

// The dialog is copied at construction, so a later SetDefaultSaveOptionsDialog leaves existing
// instances unchanged.
TImages::TImages() : saveOptions_(DefaultSaveOptions()) {
    std::lock_guard lock(dialogMutex);
    SaveOptionsDialog = DefaultDialog();
}

// Both kind lookups store the extension in extension_, which LoadImage then passes to ReadByKind
// for the PNG check.
int TImages::ReadKindOf(const std::string& fileName) {
    extension_ = ExtensionOf(fileName);
    return ReadKindOfExtension(extension_);
}

int TImages::WriteKindOf(const std::string& fileName) {
    extension_ = ExtensionOf(fileName);
    return WriteKindOfExtension(extension_);
}

bool TImages::HasSaveOptions(const std::string& fileName) {
    return KindHasOptions(WriteKindOf(fileName));
}

// Returns false for an extension without a read kind. Reading goes into a local picture, so a
// throwing reader leaves Picture as it was.
bool TImages::LoadImage(const std::string& fileName) {
    const int kind = ReadKindOf(fileName);
    if (kind == 0) return false;
    TPicture loaded;
    ReadByKind(kind, extension_, fileName, loaded);
    Picture = std::move(loaded);
    LabelAndNormalize();
    return true;
}

bool TImages::SaveImage(const std::string& fileName) {
    const int kind = WriteKindOf(fileName);
    if (kind == 0) return false;
    if (!KindHasOptions(kind)) {
        WriteByKind(kind, fileName, Picture);
        return true;
    }
    // The dialog gets the file, kind and picture and does the writing itself; true is returned
    // without checking its result.
    if (AskSaveOptions && SaveOptionsDialog) {
        SaveOptionsDialog(fileName, kind, Picture);
        return true;
    }
    // Preview is cleared on a copy, so saveOptions_ keeps its own setting.
    TSaveOptions options = saveOptions_;
    options.Preview = false;
    RunOptionWriter(kind, fileName, Picture, options);
    return true;
}

void TImages::SetBitmap(const TBitmap32& bitmap) {
    Picture = Bitmap32ToPicture(bitmap);
    DepthLabel = DepthLabelOf(Picture.PixelFormat);
}

// The label is taken before normalizing, so it names the depth the file had, not the 24- or 32-bit
// result.
void TImages::LabelAndNormalize() {
    DepthLabel = DepthLabelOf(Picture.PixelFormat);
    NormalizeTo24Or32(Picture);
}

bool LoadBitmap32(TImages& images, const std::string& fileName, TBitmap32& bitmap) {
    if (!images.LoadImage(fileName)) return false;
    bitmap = PictureToBitmap32(images.Picture);
    return true;
}

} // namespace vz
