#include "app/document/FolderNavigator.h"

#include "platform/NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vz {

namespace {

// Sorts by keys made once per name: a folder of 100,000 names would otherwise make
// two collation keys for each of its millions of comparisons.
void SortFileNames(QStringList& files) {
    const TNaturalOrder order;
    struct TEntry {
        TNaturalOrder::TKey Key;
        QString Name;
    };
    std::vector<TEntry> entries;
    entries.reserve(std::size_t(files.size()));
    for (QString& name : files)
        entries.push_back({order.Key(name), std::move(name)});
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return a.Key.Compare(b.Key) < 0;
    });
    for (qsizetype i = 0; i < files.size(); ++i)
        files[i] = std::move(entries[std::size_t(i)].Name);
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void FailMove(const QString& from, const QString& to, const QString& reason) {
    throw EFileOperationError(QStringLiteral("Could not rename \"%1\" to \"%2\": %3")
                                  .arg(from, to, reason)
                                  .toStdString());
}

// A move to another file system: the copy is made under a temporary name beside the
// target and linked into place only when complete, so neither a partial file nor a
// replaced target can result; the source goes last.
void MoveAcrossFileSystems(const QString& from, const QString& to) {
    const QString temporary = to + QStringLiteral(".vz-move-tmp");
    QFile::remove(temporary);
    QFile source(from);
    if (!source.copy(temporary)) FailMove(from, to, source.errorString());
    const QByteArray temporaryName = QFile::encodeName(temporary);
    if (::link(temporaryName.constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        FailMove(from, to, SystemReason(error));
    }
    ::unlink(temporaryName.constData());
    if (::unlink(QFile::encodeName(from).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(to).constData());
        FailMove(from, to, SystemReason(error));
    }
}

} // namespace

QRegularExpression MaskExpression(const QString& masks) {
    QStringList parts;
    for (const QString& mask : masks.split(u';')) {
        const QString trimmed = mask.trimmed();
        if (trimmed.isEmpty()) continue;
        if (trimmed == QStringLiteral("*.*")) {
            parts << QStringLiteral(".*");
            continue;
        }
        QString expression;
        for (const QChar c : trimmed) {
            if (c == u'*')
                expression += QStringLiteral(".*");
            else if (c == u'?')
                expression += u'.';
            else
                expression += QRegularExpression::escape(QString(c));
        }
        parts << expression;
    }
    if (parts.isEmpty()) return QRegularExpression(QStringLiteral("(?!)"));
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(parts.join(u'|')),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

TFolderNavigator::TFolderNavigator(const QString& fileName) {
    SetFile(fileName);
}

void TFolderNavigator::SetFile(const QString& fileName) {
    SetFileUnlisted(fileName);
    SetListing(ListFolder(Folder, Masks));
}

void TFolderNavigator::SetFileUnlisted(const QString& fileName) {
    FileName = fileName;
    Folder = FolderOf(fileName);
    Files.clear();
    listed_ = false;
}

void TFolderNavigator::SetListing(QStringList files) {
    Files = std::move(files);
    listed_ = true;
}

QStringList TFolderNavigator::ListFolder(const QString& folder, const QString& masks) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QRegularExpression match = MaskExpression(masks);
    // Regular files and links to them, hidden ones included; no folders, and no
    // FIFOs, sockets or devices, which would block or make no sense to open.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    QStringList files;
    files.reserve(names.size());
    for (const QString& name : names)
        if (match.match(name).hasMatch()) files << folder + name;
    SortFileNames(files);
    return files;
}

void TFolderNavigator::SetMasks(const QString& masks) {
    Masks = masks;
    SetFile(FileName);
}

QString TFolderNavigator::FolderOf(const QString& fileName) {
    const int slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

bool TFolderNavigator::Belongs(const QString& fileName) const {
    if (FolderOf(fileName) != Folder) return false;
    const QFileInfo info(fileName);
    return info.isFile() && MaskExpression(Masks).match(info.fileName()).hasMatch();
}

void TFolderNavigator::Added(const QString& fileName) {
    if (!listed_ || !Belongs(fileName) || ExactIndex(fileName) >= 0) return;
    Files.insert(std::lower_bound(Files.begin(), Files.end(), fileName, TNaturalOrder()), fileName);
}

void TFolderNavigator::Removed(const QString& fileName) {
    if (const int index = ExactIndex(fileName); listed_ && index >= 0) Files.removeAt(index);
}

int TFolderNavigator::ExactIndex(const QString& fileName) const {
    const auto place = std::lower_bound(Files.begin(), Files.end(), fileName, TNaturalOrder());
    if (place != Files.end() && *place == fileName) return int(place - Files.begin());
    // Files handed over by SetListing in another order still find their names.
    return int(Files.indexOf(fileName));
}

int TFolderNavigator::IndexOf(const QString& fileName) const {
    if (const int exact = ExactIndex(fileName); exact >= 0) return exact;
    for (int i = 0; i < Files.size(); ++i)
        if (Files[i].compare(fileName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TFolderNavigator::SortPosition(const QString& fileName) const {
    const int index = IndexOf(fileName);
    if (index >= 0) return index;
    return int(std::lower_bound(Files.begin(), Files.end(), fileName, TNaturalOrder()) -
               Files.begin());
}

void TFolderNavigator::Previous() {
    if (Files.isEmpty()) return;
    // An unlisted name (a file just deleted) steps to the file sorted before it.
    int i = SortPosition(FileName) - 1;
    Wrapped = i < 0;
    if (Wrapped) i = 0;
    FileName = Files[i];
}

void TFolderNavigator::Next() {
    if (Files.isEmpty()) return;
    // An unlisted name steps to the file sorted after it: its sort position.
    const int index = IndexOf(FileName);
    int i = index >= 0 ? index + 1 : SortPosition(FileName);
    Wrapped = i > Files.size() - 1;
    if (Wrapped) i = Files.size() - 1;
    FileName = Files[i];
}

void TFolderNavigator::First() {
    if (Files.isEmpty()) return;
    Wrapped = false;
    FileName = Files.first();
}

void TFolderNavigator::Last() {
    if (Files.isEmpty()) return;
    Wrapped = false;
    FileName = Files.last();
}

bool TFolderNavigator::RecycleFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir()) return false;
    // The home trash lives in the data folder, which a fresh account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(info.absoluteFilePath());
    if (!file.moveToTrash())
        throw EFileOperationError(QStringLiteral("Could not move \"%1\" to the trash: %2")
                                      .arg(info.absoluteFilePath(), file.errorString())
                                      .toStdString());
    return true;
}

QString TFolderNavigator::RecycleQuestion(const QString& fileName) {
    return QStringLiteral("Move \"%1\" to the trash?").arg(QFileInfo(fileName).absoluteFilePath());
}

void TFolderNavigator::RenameFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto fail = [&](int error) { FailMove(from, to, SystemReason(error)); };
    if (to.isEmpty()) fail(ENOENT);
    // renameat2 with RENAME_NOREPLACE refuses an existing target atomically; file
    // systems without it fall back to link + unlink, which refuses just as well.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    if (errno == EXDEV) return MoveAcrossFileSystems(from, to);
    if (errno != EINVAL && errno != ENOSYS) fail(errno);
    if (::link(source.constData(), target.constData()) != 0) fail(errno);
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        fail(error);
    }
}

} // namespace vz
