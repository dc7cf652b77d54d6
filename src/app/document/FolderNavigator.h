#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vz {

// A file operation (rename, move to the trash) that the file system refused; the
// message carries the system's reason.
class EFileOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One expression for ";"-separated file masks with the wildcards "*" and "?",
// matching whole names without regard to letter case. "*.*" matches every name, with
// or without a dot.
QRegularExpression MaskExpression(const QString& masks);

// The folder navigator: the sorted list of the image files in the folder of the
// current file, and stepping through it with wrap-around reporting.
//
// `Files` holds full paths (bare names when `FileName` has no folder part) of the
// regular files, hidden ones included, whose names match one of `Masks`
// (";"-separated, matched without regard to letter case). It is sorted in natural
// order (TNaturalOrder: "img2" before "img10", letter case ignored) and rebuilt
// only by SetFile and SetMasks; stepping never re-reads the folder. A large folder
// can be listed elsewhere instead (SetFileUnlisted, then ListFolder on a worker and
// SetListing with its result); a file the program itself renamed, removed or wrote
// is put in or taken out of the sorted list in place (Added, Removed). `FileName` need
// not exist nor be listed: an unlisted name (a file just moved to the trash) steps
// to the files sorted next to where it would be.
class TFolderNavigator {
public:
    // An empty navigator that has not looked at any folder yet.
    TFolderNavigator() = default;
    // "*.*" masks, not wrapped, then SetFile(fileName).
    explicit TFolderNavigator(const QString& fileName);

    QString FileName;
    QString Folder; // folder of FileName with a trailing "/", empty without folder part
    QStringList Files;
    bool Wrapped = false; // the last Previous/Next ran past an end of Files
    QString Masks = QStringLiteral("*.*");

    void SetFile(const QString& fileName);
    void SetMasks(const QString& masks);
    // SetFile without reading the folder: Files stays empty and Listed false until
    // SetListing hands over what ListFolder found for Folder and Masks.
    void SetFileUnlisted(const QString& fileName);
    void SetListing(QStringList files);
    // Files is the listing of Folder (SetFile, SetMasks or SetListing ran).
    bool Listed() const { return listed_; }
    // The sorted paths SetFile would list for `folder` (with its trailing "/", empty
    // for the working folder) and `masks`; reads nothing else, safe on any thread.
    static QStringList ListFolder(const QString& folder, const QString& masks);

    // Keeps a listed Files as a new listing would have it after `fileName` appeared
    // on disk (added at its sort place when it is in Folder and matches Masks, once)
    // or vanished (taken out). Nothing happens before the folder is listed.
    void Added(const QString& fileName);
    void Removed(const QString& fileName);
    // The folder part of `fileName` with its trailing "/" (empty without one).
    static QString FolderOf(const QString& fileName);
    // Whether a listing of Folder with Masks would hold `fileName`.
    bool Belongs(const QString& fileName) const;

    // Position of `fileName` in Files: the exact spelling first (found by binary
    // search, Files being sorted), else the first entry equal to it without regard to
    // letter case; -1 when absent.
    int IndexOf(const QString& fileName) const;

    // Where `fileName` is in Files, or where it would be inserted when it is not.
    int SortPosition(const QString& fileName) const;

    // Each does nothing when Files is empty.
    void Previous();
    void Next();
    void First();
    void Last();

    // Moves `fileName` to the freedesktop trash. False when there is no such file
    // (nothing happens); EFileOperationError with the reason when the move fails.
    // The caller asks RecycleQuestion first.
    static bool RecycleFile(const QString& fileName);
    static QString RecycleQuestion(const QString& fileName);

    // Moves `from` to `to` (a full path, so another folder is allowed). An existing
    // `to` is never replaced. EFileOperationError with the reason on failure.
    static void RenameFile(const QString& from, const QString& to);

private:
    int ExactIndex(const QString& fileName) const;

    bool listed_ = false;
};

} // namespace vz
