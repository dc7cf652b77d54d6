/*
 * Registers the program with a freedesktop-style desktop. It writes the desktop entry into the
 * user's applications folder, rewrites the user's mimeapps.list so the entry is default for the
 * chosen types, and writes a shared-mime-info package of name patterns for types the shared
 * databases lack. Every file is read through ReadSmallTextFile, where a missing file counts as
 * empty text. Each is written with WriteFileAtomically after MakeFolderOf has created its folder.
 * AddMimeDefinitions merges the new patterns into the existing package, filters them against
 * SharedMimeTypes, and only writes and runs update-mime-database when the result differs from what
 * is on disk.
 */
#include "platform/desktop/DesktopIntegration.h"

#include "base/FileError.h"
#include "platform/AtomicFile.h"
#include "platform/desktop/MimeAppsList.h"
#include "platform/desktop/ProgramEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace vz {
namespace {

// The user's own lists are a few kilobytes; anything far larger is not one of them.
constexpr qint64 kMaxListSize = 16 * 1024 * 1024;

// A missing file gives an empty string, so callers treat an absent list or package like an empty
// one; an unopenable, oversized or failing file throws EFileError naming the path.
QString ReadSmallTextFile(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    // The size is checked before reading, so an oversized file is rejected without loading it.
    if (file.size() > kMaxListSize)
        throw EFileError(
            QStringLiteral("Cannot read %1: the file is too large").arg(path).toStdString());
    const QByteArray data = file.read(kMaxListSize + 1);
    if (file.error() != QFile::NoError)
        throw EFileError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return QString::fromUtf8(data);
}

// mkpath also creates missing ancestors and succeeds when the folder already exists, so only a
// real failure throws.
void MakeFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
}

} // namespace

QString UserApplicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/");
}

QString MimeAppsListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

// The entry text is built before anything is written, so an EProgramEntryError for the path leaves
// both files untouched; the list is read before its folder is made, so a read failure also changes
// nothing there.
void RegisterDesktopApplication(const QString& program, const QStringList& mimeTypes,
                                const QStringList& defaultTypes) {
    const QString desktopId = QString::fromLatin1(kDesktopFileName);
    const QByteArray entry = DesktopEntryText(program, mimeTypes).toUtf8();
    const QString entryPath = UserApplicationsFolder() + desktopId;
    MakeFolderOf(entryPath);
    WriteFileAtomically(entryPath, entry);

    const QString listPath = MimeAppsListPath();
    const QString list = ReadSmallTextFile(listPath);
    MakeFolderOf(listPath);
    // The types no longer chosen get their earlier default back.
    QStringList others = mimeTypes;
    // Example: mimeTypes {png, jpeg, gif} and defaultTypes {png} leave others = {jpeg, gif}.
    for (const QString& type : defaultTypes)
        others.removeAll(type);
    // The default is set first and only then removed from the other types; because others excludes
    // every default type, the second step cannot undo the first.
    const QString updated = WithoutDefaultApplication(
        WithDefaultApplication(list, desktopId, defaultTypes), desktopId, others);
    WriteFileAtomically(listPath, updated.toUtf8());
}

QString UserMimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/mime/");
}

// Only the shared data folders count: the one equal to the user's writable folder is skipped, so
// the program's own package never makes its types look shared.
QSet<QString> SharedMimeTypes() {
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QSet<QString> types;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        // A folder without a MIME database yields two empty reads and adds nothing.
        if (QDir(folder) == QDir(user)) continue;
        const QString mime = folder + QStringLiteral("/mime/");
        // "types" lists one type a line; "aliases" pairs an alias with its type.
        for (const QString& line : ReadSmallTextFile(mime + QStringLiteral("types")).split(u'\n'))
            if (!line.trimmed().isEmpty()) types << line.trimmed();
        for (const QString& line :
             ReadSmallTextFile(mime + QStringLiteral("aliases")).split(u'\n')) {
            const QStringList pair = line.split(u' ', Qt::SkipEmptyParts);
            // Lines that do not split into exactly two fields are ignored; a valid line adds both
            // the alias and its type.
            if (pair.size() == 2) types << pair[0] << pair[1];
        }
    }
    return types;
}

TMimeGlobs WithoutTypes(TMimeGlobs globs, const QSet<QString>& types) {
    for (auto type = globs.begin(); type != globs.end();)
        type = types.contains(type.key()) ? globs.erase(type) : std::next(type);
    return globs;
}

void AddMimeDefinitions(const TMimeGlobs& globs) {
    const QString path =
        UserMimeFolder() + QStringLiteral("packages/") + QString::fromLatin1(kMimePackageFileName);
    const bool exists = QFileInfo::exists(path);
    const TMimeGlobs known = MimePackageGlobs(ReadSmallTextFile(path));
    // A type the desktop already has is never declared again: the user's database
    // would hide the shared definition (its description, its other patterns) behind
    // ours. Such a declaration left by an earlier version is taken out here.
    const TMimeGlobs wanted = WithoutTypes(MergedGlobs(known, globs), SharedMimeTypes());
    // Nothing to do when the globs are unchanged and the file's existence already matches:
    // example, no file and nothing wanted (false != true), or an existing file with the same
    // non-empty globs (true != false); an existing file that reads as empty while nothing is
    // wanted goes on to be removed.
    if (wanted == known && exists != wanted.isEmpty()) return;
    if (wanted.isEmpty()) {
        // The early return above means this is only reached for an existing file, since a missing
        // file reads as empty and empty globs would already match.
        if (!QFile::remove(path))
            throw EFileError(QStringLiteral("Cannot remove %1").arg(path).toStdString());
    } else {
        MakeFolderOf(path);
        WriteFileAtomically(path, MimePackageText(wanted).toUtf8());
    }

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // Without the tool the package stays written and takes effect when the database is next
    // rebuilt.
    if (tool.isEmpty()) return;
    QProcess update;
    // The tool's error output goes to the program's own stderr; its normal output is not shown.
    update.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    update.start(tool, {UserMimeFolder()});
    // The database is rebuilt in well under a second; a hung tool is left behind.
    if (!update.waitForFinished(30000)) update.kill();
}

} // namespace vz
