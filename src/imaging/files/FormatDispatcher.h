#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "imaging/files/FormatKinds.h"
#include "imaging/files/MetadataSnapshot.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/SaveOptions.h"

#include <functional>
#include <string>

namespace vz {

// Shows the save options dialog for a format with options (write kinds Ada, Jpeg,
// Jpeg2000, Tiff); the dialog writes the file itself with `write` when the user
// confirms. The result is the file written (the dialog may change the extension),
// empty when nothing was written.
using TSaveOptionsPrompt =
    std::function<std::string(const std::string& fileName, TWriteKind writeKind,
                              const TPicture& picture, const TOptionWriter& write)>;

// The one place that turns a file name into a picture and a picture into a file.
// Everything is decided by the file name's extension, never by the file's content.
// After a successful load `Picture` is 24-bit or 32-bit and `DepthLabel` names the
// depth the file had. With ApplyOrientation a JPEG, TIFF, PNG or WebP file is turned
// upright by its EXIF orientation. A save carries the metadata of MetadataOrigin's
// file into the new file (read before writing, so saving over that file keeps it). Reader and
// writer errors (EImageError) reach the caller; an extension without a reader or writer makes
// LoadImage/SaveImage return false.
class TFormatDispatcher {
public:
    TFormatDispatcher();

    // Kinds of the file name's extension (see FormatTable); nothing is opened.
    TReadKind ReadKindOf(const std::string& fileName);
    TWriteKind WriteKindOf(const std::string& fileName);
    // True for the formats with save options: ADA, JPEG, JPEG 2000, TIFF.
    bool HasSaveOptions(const std::string& fileName);

    bool LoadImage(const std::string& fileName);
    // Loads the file as the document's bitmap (opaque unless the file gave a 32-bit
    // picture). JPEG and BMP files are decoded straight into it. `Picture` then
    // describes the file (24- or 32-bit, size, profile) and stands for `bitmap`: its
    // pixels are made from the bitmap when a save or PreparedPicture needs them.
    bool LoadImage(const std::string& fileName, TBitmap32& bitmap);
    bool SaveImage(const std::string& fileName);

    // `Picture` becomes a 32-bit copy of the bitmap, labelled "32 bit True Colors".
    void SetBitmap(const TBitmap32& bitmap);
    // The same, with the copy made only when a save or PreparedPicture needs it.
    void TakeBitmap(const TBitmap32& bitmap);
    // `Picture` becomes `description` (a loaded file's depth, size and profile, as
    // LoadImage with a bitmap leaves it) standing for `bitmap`.
    void SetLoadedBitmap(const TBitmap32& bitmap, TPicture description);
    // `Picture` with its pixels, made now from the bitmap it stands for if they were
    // left for later.
    const TPicture& PreparedPicture();
    void SetSaveOptions(const TSaveOptions& options) { saveOptions_ = options; }
    const TSaveOptions& SaveOptions() const { return saveOptions_; }

    // Upper-case extension of the last file name examined, with its leading ".".
    const std::string& Extension() const { return extension_; }

    // Process-wide dialog the user interface installs at start; every new TFormatDispatcher
    // takes it. Without one, saving with AskSaveOptions uses the stored options.
    static void SetDefaultSaveOptionsDialog(TSaveOptionsPrompt dialog);
    // Whether new TFormatDispatcher objects turn pictures upright (on unless the user's
    // setting says otherwise; the user interface sets it from the settings).
    static void SetDefaultApplyOrientation(bool apply);
    static bool DefaultApplyOrientation();

    bool AskSaveOptions = true;
    TPicture Picture;
    std::string DepthLabel;
    TSaveOptionsPrompt SaveOptionsDialog;
    bool ApplyOrientation = true;
    // Set by LoadImage; kept when SetBitmap takes an edited picture. Cleared by the
    // owner for a picture that never had a file.
    TMetadataOrigin MetadataOrigin;

private:
    void LabelAndNormalize();
    int UprightTurn(TReadKind kind, const std::string& fileName);
    bool TurnUpright(TReadKind kind, const std::string& fileName);
    bool PicturePending() const;
    void WriteFile(TWriteKind kind, const std::string& fileName, const TMetadataSnapshot& metadata);

    std::string extension_;
    TSaveOptions saveOptions_;
    // The bitmap `Picture` stands for while its pixels are not made yet.
    TBitmap32 pictureSource_;
};

// Loads a file as the document does: through TFormatDispatcher into a 32-bit bitmap
// (opaque unless the file gave a 32-bit picture). Returns false for an extension
// without a reader.
bool LoadBitmap32(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap);

} // namespace vz
