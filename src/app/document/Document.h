#pragma once

#include "app/document/FolderNavigator.h"
#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "imaging/effects/Resampler.h"
#include "imaging/files/MetadataSnapshot.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vz {

class TFormatDispatcher;
class TSettings;
class TAppFolders;

// The program's title, the start of every window caption.
inline constexpr char ProductTitle[] = "Vistello Zavo";

// A refusal of the document (for instance saving a picture over the file that failed
// to load); the message is shown to the user.
class EDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creation, last-access and last-write date and time of a file in the locale's short
// date and long time formats; all empty when the file cannot be read.
struct TFileTimes {
    QString CreatedDate, CreatedTime;
    QString AccessedDate, AccessedTime;
    QString ModifiedDate, ModifiedTime;
};
TFileTimes ReadFileTimesOf(const QString& fileName);

// Everything loading takes from the disk, gathered without touching the document so
// that it can be prepared on a worker thread and handed to TDocument::LoadDecoded.
struct TDecodedFile {
    QString FileName;
    bool Exists = false;      // a file of that name exists
    bool Read = false;        // a reader for the extension ran and succeeded
    std::exception_ptr Error; // what the reader raised, if it did
    // When Read: the file's depth (24- or 32-bit), size and profile, without pixels;
    // the pixels are Bitmap's (TFormatDispatcher::SetLoadedBitmap).
    TPicture Picture;
    std::string DepthLabel; // the file's colour depth, when Read
    TBitmap32 Bitmap;       // the document's bitmap, when Read
    TFileTimes Times;
    bool HasExif = false, HasIptc = false, HasComment = false;
    TMetadataOrigin Origin; // the file and whether its pixels were turned upright
};

// The document: the one open picture, its file and file facts, the one-level undo
// and redo copies, the view state the viewer renders, the settings object and the
// folder navigator.
//
// Bitmap, UndoBitmap and RedoBitmap share pixel memory until one of them is changed
// (TBitmap32 is copy-on-write). After every change of Bitmap, Images holds it as
// its 32-bit Picture (made from Bitmap when a save needs it) and DepthLabel its label. Loading a
// file never renders; callers render afterwards.
class TDocument {
public:
    // Opens the settings; the navigator starts on CommandLineFile(arguments) when
    // that names an existing file, else on the last viewed file or the default
    // image, without listing its folder yet (FileList.Listed()); reads the view
    // settings. Nothing is loaded yet (see Reload).
    // `arguments` as QCoreApplication::arguments(): the program first.
    TDocument(const QStringList& arguments, TAppFolders& folders);
    // Writes the last file and the view settings.
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // --- fields, as the rest of the program reads and sets them ---
    TBitmap32 Bitmap; // empty when the document is empty
    // The ICC profile the loaded file embeds (empty: sRGB). The pixels stay in the
    // file's colours through edits; only the screen sees them converted.
    std::vector<std::uint8_t> ColourProfile;
    TBitmap32 UndoBitmap;                // empty means no undo
    std::optional<TBitmap32> RedoBitmap; // absent means no redo
    std::unique_ptr<TFormatDispatcher> Images;
    QString FileName;
    QString Caption;
    bool CheckerEnabled = true;
    int CheckerSize = 4;
    TColor32 CheckerColor = 0xFF7F7F7F;
    TColor32 CheckerBackground = 0xFFFFFFFF;
    bool Center = true;
    int Zoom = 20; // -1 Auto Zoom, else 2..30 (20 = 100 %)
    int Movement = 30;
    double Scale = 1.0;
    QString DepthLabel;
    QString CreatedDate, AccessedDate, ModifiedDate;
    QString CreatedTime, AccessedTime, ModifiedTime;
    QPoint ImagePos;
    std::uint8_t WheelUpAction = 18, WheelDownAction = 19, WheelClickAction = 8;
    std::unique_ptr<TSettings> Settings; // absent only while the Options dialog is open
    // Why the settings store could not be read or saved when the document opened it;
    // the window tells the user once. Writes the store refuses are then lost.
    std::optional<QString> SettingsProblem;
    TFolderNavigator FileList;

    // Called where loading leaves selection mode and drops a pending paste; the main
    // window installs it.
    std::function<void()> EndEditState;

    // --- life cycle ---
    void OpenSettings();
    void CloseSettings(); // WriteViewSettings, then the settings object is freed
    // Also makes every picture loaded from now on follow the orientation setting.
    void ReadViewSettings();
    void WriteViewSettings();

    // --- files ---
    // The first argument after the program (the others are ignored, so of several
    // files the first opens), looked up on disk: its folder joined with the name as
    // the file system spells it (a pattern with wildcards gives its first match,
    // letter case is ignored when the exact name is missing); a folder gives its
    // first picture (FirstPictureOf); a relative argument becomes absolute. Empty
    // when nothing matches.
    static QString CommandLineFile(const QStringList& arguments);
    // The first picture of `folder` in the order the viewer steps through it (the
    // pictures the album's "All Files" filter shows); empty when it has none.
    static QString FirstPictureOf(const QString& folder);

    // A missing file changes nothing (an empty name, or an empty document, sets
    // Caption to ProductTitle). Otherwise the file is read and FileName becomes `name`; a
    // reader error is rethrown and an extension without a reader is passed over,
    // both keeping the previous picture with its FileName and Caption (the picture
    // is then never saved over `name`).
    void LoadFile(const QString& name);
    // Reads `name` without touching any document; safe on any thread.
    static TDecodedFile DecodeFile(const QString& name);
    // LoadFile's effect on the document, with the file already decoded.
    void LoadDecoded(TDecodedFile decoded);
    void Reload(); // LoadFile(FileList.FileName)

    // Writes the picture in the format of `name`'s extension (the save options
    // dialog for the formats that have options, through Images). An extension
    // without a writer writes nothing and returns false. EDocumentError when `name`
    // is a file whose load failed or found no reader: the picture shown is not its
    // content. Then the file facts of FileName are read again.
    bool SaveToFile(const QString& name);
    // True after a LoadFile whose file could not be read (reader error or no
    // reader), until the next LoadFile.
    bool LoadFailed() const { return !failedFile_.isEmpty(); }
    // Counts the loads of existing files (failed ones too), so that the view can tell
    // a fresh load from a render of the same picture.
    std::uint64_t LoadSerial() const { return loadSerial_; }
    // The picture holds edits not written to any file: an edit (AcceptImage,
    // AssignBitmap) sets it, undo and redo bring back the state of the picture they
    // restore, loading a file and a successful save clear it.
    bool Modified() const { return modified_; }

    // The picture a save writes; its pixels are made from Bitmap on the first call
    // after a change.
    const TPicture& Picture() const;
    void ReadFileTimes(const QString& name);

    // --- changes of the picture ---
    void AssignBitmap(const TBitmap32& bitmap); // no undo copy
    void AcceptImage(const TBitmap32& bitmap);  // the previous picture becomes the undo copy
    // For a picture that never had a file (pasted into an empty document, captured,
    // scanned): saving it carries no metadata of the file FileName names, and it is
    // shown as sRGB, not in that file's colour profile.
    void ForgetFileMetadata();
    bool CanUndo() const { return !UndoBitmap.Empty(); }
    bool CanRedo() const { return RedoBitmap.has_value(); }
    void Undo();
    void Redo();

    // --- view state ---
    void SetCenter(bool on);
    void SetAutoZoom(bool on);
    void ZoomIn();
    void ZoomOut();

    // --- navigation: step the navigator (wrapping at both ends) and load ---
    void PreviousImage();
    void NextImage();
    void FirstImage();
    void LastImage();

    // --- the current file ---
    // Moves FileName to the trash; false when it does not exist. Throws
    // EFileOperationError with the reason when the move fails.
    bool RecycleCurrent();
    // The rename answer of the input box: false when it equals FileName; otherwise
    // the file is moved there (EFileOperationError with the reason on failure) and
    // loaded, and the result is true.
    bool RenameCurrent(const QString& answer);

    // `r` scaled to fit `box` keeping its proportions, centred; an empty `r` is
    // returned unchanged. Small pictures are enlarged.
    static QRect FitRect(const QRect& r, const QRect& box);

private:
    void ListFolder();
    void UpdateImages();
    void KeepShownFile(const QString& name);

    TAppFolders& folders_;
    QString failedFile_;
    std::uint64_t loadSerial_ = 0;
    bool modified_ = false;
    bool undoModified_ = true; // Modified of the undo copy
    bool redoModified_ = true; // Modified of the redo copy
};

} // namespace vz
