/*
 * Holds the open picture and its state. The constructor opens the settings, picks the first file
 * from the command line or the last session, and reads the view options. Loading decodes into a
 * TDecodedFile with a separate dispatcher; LoadDecoded then either commits the result or records
 * the failure while keeping the shown picture. Edits go through AcceptImage, which keeps one undo
 * and one redo bitmap together with their modified flags, and SaveToFile refuses to write over a
 * file that failed to load. Navigation lists the folder on demand and wraps at either end.
 */
#include "app/document/Document.h"

#include "app/document/AppFolders.h"
#include "app/document/MetadataPresence.h"
#include "imaging/core/PixelMath.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "platform/NaturalOrder.h"
#include "platform/WaitCursor.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>

namespace vz {

namespace {

QString Title() {
    return QString::fromUtf8(ProductTitle);
}

// The locale's long time format without its time-zone name: the time of day with
// seconds, as the status bar shows it.
QString LongTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // The quote is toggled but kept, so quoted literal text passes through along with any 't'
        // inside it. Outside quotes 't' is dropped: "h:mm:ss AP t" becomes "h:mm:ss AP" after
        // simplified.
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        result += c;
    }
    return result.simplified();
}

void FormatTime(const QDateTime& time, QString& date, QString& clock) {
    // An invalid time, as when the file system records no birth time, leaves both strings
    // unchanged.
    if (!time.isValid()) return;
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    date = locale.toString(local.date(), QLocale::ShortFormat);
    clock = locale.toString(local.time(), LongTimeFormat(locale));
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    // Equal absolute paths settle it without touching the disk. Otherwise both files must exist,
    // and their canonical paths then resolve links and "..".
    if (first.absoluteFilePath() == second.absoluteFilePath()) return true;
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

// Names in `folder` matching `pattern` (wildcards allowed, letter case ignored),
// regular files only, in the order the navigator lists them.
QStringList MatchingFiles(const QString& folder, const QString& pattern) {
    const QRegularExpression match = MaskExpression(pattern);
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort))
        if (match.match(name).hasMatch()) found << name;
    // The listing was read with NoSort because the natural order is applied here.
    std::sort(found.begin(), found.end(), TNaturalOrder());
    return found;
}

} // namespace

TFileTimes ReadFileTimesOf(const QString& fileName) {
    TFileTimes times;
    const QFileInfo info(fileName);
    // Times are filled only for a regular file that can be opened for reading; otherwise all six
    // strings stay empty.
    if (!info.isFile()) return times;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return times;
    FormatTime(info.birthTime(), times.CreatedDate, times.CreatedTime);
    FormatTime(info.lastRead(), times.AccessedDate, times.AccessedTime);
    FormatTime(info.lastModified(), times.ModifiedDate, times.ModifiedTime);
    return times;
}

TDocument::TDocument(const QStringList& arguments, TAppFolders& folders)
    : Images(std::make_unique<TFormatDispatcher>()), folders_(folders) {
    // Settings must be open before anything below reads them.
    OpenSettings();
    SettingsProblem = Settings->Store().Problem();
    const QString commandLine = CommandLineFile(arguments);
    if (!commandLine.isEmpty()) {
        FileList.SetFileUnlisted(commandLine);
    } else {
        // The default image is put in place even when the last viewed file is shown,
        // so that it is there to come back to.
        const QString defaultImage = folders_.DefaultImage();
        // An empty last file (a run that never loaded one) counts as none.
        const QString last = Settings->Read(kAppLast, defaultImage);
        FileList.SetFileUnlisted(last.isEmpty() ? defaultImage : last);
    }
    ReadViewSettings();
}

TDocument::~TDocument() {
    // After CloseSettings the pointer is null, so the settings are not written twice.
    if (Settings) WriteViewSettings();
}

void TDocument::OpenSettings() {
    Settings = std::make_unique<TSettings>();
    // As the settings are meant to behave: a value that cannot be written is lost.
    Settings->LoseFailedWrites(true);
}

void TDocument::CloseSettings() {
    if (!Settings) return;
    // Written before the reset, while the store is still open.
    WriteViewSettings();
    Settings.reset();
}

void TDocument::ReadViewSettings() {
    Zoom = Settings->Read(kViewZoom);
    Center = Settings->Read(kViewCenter);
    CheckerEnabled = Settings->Read(kCheckerboardEnabled);
    CheckerSize = Settings->Read(kCheckerboardSize);
    CheckerColor = Settings->Read(kCheckerboardColor);
    CheckerBackground = Settings->Read(kCheckerboardBackground);
    Movement = Settings->Read(kViewMovement);
    const bool upright = Settings->Read(kViewRotateByOrientation);
    TFormatDispatcher::SetDefaultApplyOrientation(upright);
    Images->ApplyOrientation = upright;
}

void TDocument::WriteViewSettings() {
    // A value the store cannot take is lost without a word; the others still go.
    const auto write = [](const auto& store) {
        try {
            store();
        } catch (const EKeyStoreError&) {
        }
    };
    // Each value has its own try, so one refused write does not skip the rest.
    write([&] { Settings->Write(kAppLast, FileName); });
    write([&] { Settings->Write(kViewZoom, Zoom); });
    write([&] { Settings->Write(kViewCenter, Center); });
    write([&] { Settings->Write(kCheckerboardEnabled, CheckerEnabled); });
    write([&] { Settings->Write(kCheckerboardSize, CheckerSize); });
    write([&] { Settings->Write(kCheckerboardColor, CheckerColor); });
    write([&] { Settings->Write(kCheckerboardBackground, CheckerBackground); });
    write([&] { Settings->Write(kViewMovement, Movement); });
}

QString TDocument::CommandLineFile(const QStringList& arguments) {
    // arguments[0] is the program, and only the first argument after it is used.
    if (arguments.size() < 2 || arguments[1].isEmpty()) return QString();
    const QFileInfo argument(arguments[1]);
    if (argument.isDir()) return FirstPictureOf(argument.absoluteFilePath());
    const QString folder = argument.absolutePath();
    const QString name = argument.fileName();
    if (name.isEmpty()) return QString();
    const bool wildcards = name.contains(u'*') || name.contains(u'?');
    // A name without wildcards that is not an existing file still goes through MatchingFiles,
    // which ignores case, so "PHOTO.JPG" can open "photo.jpg".
    if (!wildcards && argument.isFile()) return argument.absoluteFilePath();
    const QStringList found = MatchingFiles(folder, name);
    if (found.isEmpty()) return QString();
    return QDir(folder).filePath(found.first());
}

QString TDocument::FirstPictureOf(const QString& folder) {
    TFolderNavigator pictures;
    const std::vector<TFilterEntry> filters = AlbumFilters();
    // Only the first album filter's pattern is used as the mask.
    if (!filters.empty()) pictures.Masks = QString::fromStdString(filters.front().Pattern);
    pictures.SetFile(QDir(folder).absolutePath() + u'/');
    return pictures.Files.isEmpty() ? QString() : pictures.Files.first();
}

void TDocument::LoadFile(const QString& name) {
    if (!QFileInfo(name).isFile()) {
        KeepShownFile(name);
        return;
    }
    // The wait cursor lasts through both decoding and committing.
    TWaitCursor wait;
    LoadDecoded(DecodeFile(name));
}

TDecodedFile TDocument::DecodeFile(const QString& name) {
    TDecodedFile decoded;
    decoded.FileName = name;
    decoded.Exists = QFileInfo(name).isFile();
    if (!decoded.Exists) return decoded;
    const std::string path = name.toStdString();
    try {
        // A local dispatcher is used, so a failed read leaves Images, and the picture shown,
        // untouched.
        TFormatDispatcher images;
        // An extension without a reader is told like any reader error, never
        // shown as an empty or unchanged picture.
        if (!images.LoadImage(path, decoded.Bitmap)) throw EUnsupportedFormatError();
        decoded.Read = true;
        decoded.Picture = std::move(images.Picture);
        decoded.DepthLabel = std::move(images.DepthLabel);
        decoded.Origin = std::move(images.MetadataOrigin);
    } catch (...) {
        // The exception is kept for LoadDecoded to rethrow once the document state is updated, and
        // any partial picture data is discarded.
        decoded.Error = std::current_exception();
        decoded.Read = false;
        decoded.Picture = TPicture();
        decoded.Bitmap = TBitmap32();
        return decoded;
    }
    // Times and metadata flags are read only after a successful decode.
    decoded.Times = ReadFileTimesOf(name);
    const TMetadataPresence metadata = ReadMetadataPresence(path);
    decoded.HasExif = metadata.Exif;
    decoded.HasIptc = metadata.Iptc;
    decoded.HasComment = metadata.Comment;
    return decoded;
}

void TDocument::KeepShownFile(const QString& name) {
    // The picture shown stays, and the caption, Rename and Delete go on naming its
    // file; asked for no file at all (a click on nothing in the album), the caption
    // names none.
    if (name.isEmpty() || FileName.isEmpty()) Caption = Title();
}

void TDocument::LoadDecoded(TDecodedFile decoded) {
    if (!decoded.Exists) {
        KeepShownFile(decoded.FileName);
        return;
    }
    // Any edit in progress is ended before the document changes under it.
    if (EndEditState) EndEditState();
    Center = true;
    // loadSerial_ counts every load that reaches an existing file, failed ones included.
    ++loadSerial_;
    failedFile_.clear();
    // Whatever was unsaved was given up by the caller; the undo and redo copies no
    // longer match a file.
    modified_ = false;
    // Both flags are set, so restoring an older undo or redo copy afterwards marks the document
    // modified.
    undoModified_ = redoModified_ = true;
    if (decoded.Error || !decoded.Read) {
        // A reader error, or no reader for the extension: the previous picture
        // stays with its file, and must never be written over this one.
        failedFile_ = decoded.FileName;
        KeepShownFile(decoded.FileName);
        // Rethrown only after failedFile_ and the caption are set, so the caller gets the error
        // with the failure already recorded.
        if (decoded.Error) std::rethrow_exception(decoded.Error);
        return;
    }
    FileName = decoded.FileName;
    Images->SetLoadedBitmap(decoded.Bitmap, std::move(decoded.Picture));
    Images->DepthLabel = std::move(decoded.DepthLabel);
    Images->MetadataOrigin = std::move(decoded.Origin);
    ColourProfile = Images->Picture.IccProfile;
    Bitmap = std::move(decoded.Bitmap);
    // For "/p/a.jpg" with EXIF and a comment, the caption ends in " - [/p/a.jpg, EXIF, Comment]".
    Caption = Title() + QStringLiteral(" - [") + FileName;
    DepthLabel = QString::fromStdString(Images->DepthLabel);
    CreatedDate = decoded.Times.CreatedDate;
    CreatedTime = decoded.Times.CreatedTime;
    AccessedDate = decoded.Times.AccessedDate;
    AccessedTime = decoded.Times.AccessedTime;
    ModifiedDate = decoded.Times.ModifiedDate;
    ModifiedTime = decoded.Times.ModifiedTime;
    if (decoded.HasExif) Caption += QStringLiteral(", EXIF");
    if (decoded.HasIptc) Caption += QStringLiteral(", IPTC");
    if (decoded.HasComment) Caption += QStringLiteral(", Comment");
    Caption += u']';
}

void TDocument::Reload() {
    LoadFile(FileList.FileName);
}

bool TDocument::SaveToFile(const QString& name) {
    // SameFile also catches another spelling of the path or a link to the failed file.
    if (!failedFile_.isEmpty() && SameFile(name, failedFile_))
        throw EDocumentError(
            QStringLiteral("\"%1\" could not be loaded. The picture shown is not its content, "
                           "so it is not saved over that file; choose another name.")
                .arg(name)
                .toStdString());
    const bool written = Images->SaveImage(name.toStdString());
    // modified_ is cleared only when the dispatcher reports that the file was written.
    if (written) modified_ = false;
    ReadFileTimes(FileName);
    return written;
}

const TPicture& TDocument::Picture() const {
    return Images->PreparedPicture();
}

void TDocument::ReadFileTimes(const QString& name) {
    const TFileTimes times = ReadFileTimesOf(name);
    CreatedDate = times.CreatedDate;
    CreatedTime = times.CreatedTime;
    AccessedDate = times.AccessedDate;
    AccessedTime = times.AccessedTime;
    ModifiedDate = times.ModifiedDate;
    ModifiedTime = times.ModifiedTime;
}

void TDocument::UpdateImages() {
    Images->TakeBitmap(Bitmap);
    DepthLabel = QString::fromStdString(Images->DepthLabel);
}

void TDocument::AssignBitmap(const TBitmap32& bitmap) {
    Bitmap = bitmap;
    UpdateImages();
    modified_ = true;
}

void TDocument::AcceptImage(const TBitmap32& bitmap) {
    // There is one level of undo: the previous undo copy is replaced, along with its modified
    // flag.
    UndoBitmap = Bitmap;
    undoModified_ = modified_;
    AssignBitmap(bitmap);
}

void TDocument::ForgetFileMetadata() {
    Images->MetadataOrigin = {};
    ColourProfile.clear();
}

void TDocument::Undo() {
    // Undo works once: the copy is cleared after use, and the current bitmap becomes the redo
    // copy.
    if (UndoBitmap.Empty()) return;
    RedoBitmap = Bitmap;
    redoModified_ = modified_;
    AssignBitmap(UndoBitmap);
    // Set after AssignBitmap, which marks the document modified, to restore the flag saved with
    // the copy.
    modified_ = undoModified_;
    UndoBitmap = TBitmap32();
}

void TDocument::Redo() {
    if (!RedoBitmap) return;
    // The copy is moved out and reset before AssignBitmap, so a redo copy is used only once.
    const TBitmap32 redo = std::move(*RedoBitmap);
    RedoBitmap.reset();
    AssignBitmap(redo);
    modified_ = redoModified_;
}

void TDocument::SetCenter(bool on) {
    Center = on;
    if (on) Zoom = 20;
}

void TDocument::SetAutoZoom(bool on) {
    if (on) Zoom = -1;
}

void TDocument::ZoomIn() {
    // From automatic zoom (-1), stepping starts at 20, so ZoomIn gives 21 and ZoomOut gives 19.
    // Results are clamped to 2..30.
    if (Zoom == -1) Zoom = 20;
    Zoom = std::min(Zoom + 1, 30);
}

void TDocument::ZoomOut() {
    if (Zoom == -1) Zoom = 20;
    Zoom = std::max(Zoom - 1, 2);
}

// The navigator starts without reading its folder (a large one is listed off the
// interface thread by the window); stepping here needs the listing.
void TDocument::ListFolder() {
    if (!FileList.Listed()) FileList.SetFile(FileList.FileName);
}

void TDocument::PreviousImage() {
    ListFolder();
    FileList.Previous();
    // Stepping past either end wraps to the other end.
    if (FileList.Wrapped) FileList.Last();
    LoadFile(FileList.FileName);
}

void TDocument::NextImage() {
    ListFolder();
    FileList.Next();
    if (FileList.Wrapped) FileList.First();
    LoadFile(FileList.FileName);
}

void TDocument::FirstImage() {
    ListFolder();
    FileList.First();
    LoadFile(FileList.FileName);
}

void TDocument::LastImage() {
    ListFolder();
    FileList.Last();
    LoadFile(FileList.FileName);
}

bool TDocument::RecycleCurrent() {
    return TFolderNavigator::RecycleFile(FileName);
}

bool TDocument::RenameCurrent(const QString& answer) {
    if (answer.isEmpty()) return false;
    // A bare name stays in the file's own folder.
    const QString target =
        QFileInfo(answer).isRelative() ? QFileInfo(FileName).dir().filePath(answer) : answer;
    // Renaming to the same path does nothing and reports false.
    if (target == FileName) return false;
    TFolderNavigator::RenameFile(FileName, target);
    // The renamed file is reloaded so that FileName and the caption follow it.
    LoadFile(target);
    return true;
}

// Scales r to the largest size with the same aspect ratio that fits in box, centred, using 64-bit
// products so the comparison cannot overflow. For r 400×300 in a 200×200 box: 200·300 = 60000 <
// 400·200 = 80000, so the width is full and the height is round(300·200/400) = 150, shifted down
// by (200−150)/2 = 25. An empty r is returned unchanged, and an empty box gives a zero size at its
// corner.
QRect TDocument::FitRect(const QRect& r, const QRect& box) {
    const long long rw = r.width(), rh = r.height();
    if (rw <= 0 || rh <= 0) return r;
    const long long bw = box.width(), bh = box.height();
    if (bw <= 0 || bh <= 0) return QRect(box.topLeft(), QSize(0, 0));
    // When the box is at least as wide as r in proportion, the full height is used and the width
    // is scaled.
    if (bw * rh >= rw * bh) {
        const int width = int(RoundHalfEven(double(rw) * double(bh) / double(rh)));
        return QRect(box.left() + int((bw - width) / 2), box.top(), width, int(bh));
    }
    const int height = int(RoundHalfEven(double(rh) * double(bw) / double(rw)));
    return QRect(box.left(), box.top() + int((bh - height) / 2), int(bw), height);
}

} // namespace vz
