/*
 * Reads one folder with POSIX directory calls, keeps the names the album mask lets through that
 * stat as regular files, and sorts them by the chosen column with natural name order as the
 * tie-break. A QFileSystemWatcher on the folder restarts a single-shot timer, so a burst of disk
 * changes ends in one Refresh. Refresh compares a fresh listing with the current rows by name and
 * emits row removals, row updates and sorted insertions rather than a full reset. Type info, icons
 * and the path-to-row map are cached in mutable hashes, and the row map is emptied whenever rows
 * move. In-place edits reach Rename through setData, and drags carry file URLs with the copy
 * action only.
 */
#include "app/album/AlbumModel.h"

#include "imaging/files/AlbumMask.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vz {

namespace {

// Changes on disk often come in bursts (a copy of many files); they are merged once
// the burst is over.
constexpr int kChangeDelayMs = 150;

// Rejects names that would not name a single entry inside the folder: empty, "." or "..", any
// slash, or an embedded NUL character; clashes with existing files and system errors are handled
// later in Rename.
bool ValidName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

// The cache key is the lowercased text after the last dot, so "a.JPG" and "b.jpg" share one entry
// and a name without a dot uses the empty key; only the first file of each suffix queries the MIME
// database, matching by extension alone. The result is a reference into types_, and the callers
// copy its fields at once.
const TAlbumModel::TTypeInfo& TAlbumModel::TypeOf(const QString& fileName) const {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (const auto it = types_.constFind(suffix); it != types_.constEnd()) return *it;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    TTypeInfo info;
    // Without a known MIME type with a description, the name is built from the suffix, e.g. "png"
    // gives "PNG File", and no suffix gives "File".
    if (!mime.isDefault() && !mime.comment().isEmpty())
        info.Name = mime.comment();
    else
        info.Name =
            suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    // Both theme icon names travel in one string joined by '|'; IconFor splits it back into the
    // first choice and the fallback.
    info.IconKey = mime.iconName() + QLatin1Char('|') + mime.genericIconName();
    return *types_.insert(suffix, info);
}

// Tries the specific theme icon, then the generic theme icon, then the platform's plain file icon,
// and caches the outcome per key so all files of one type share a single lookup.
QIcon TAlbumModel::IconFor(const QString& iconKey) const {
    if (const auto it = icons_.constFind(iconKey); it != icons_.constEnd()) return *it;
    const QStringList names = iconKey.split(QLatin1Char('|'));
    QIcon icon = QIcon::fromTheme(names.value(0), QIcon::fromTheme(names.value(1)));
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
    return *icons_.insert(iconKey, icon);
}

// Rounds up to whole kilobytes: 0 bytes gives "0 KB", 1 and 1024 bytes give "1 KB", 1025 gives "2
// KB"; digits are grouped by the current locale.
QString SizeText(qint64 bytes) {
    const qint64 kilobytes = (bytes + 1023) / 1024;
    return QLocale().toString(kilobytes) + QStringLiteral(" KB");
}

// Each directory change restarts the 150 ms timer, so Refresh runs only once the folder has been
// quiet that long.
TAlbumModel::TAlbumModel(QObject* parent) : QAbstractTableModel(parent) {
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(kChangeDelayMs);
    connect(&changeTimer_, &QTimer::timeout, this, &TAlbumModel::Refresh);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { changeTimer_.start(); });
}

// Returns an empty list when no folder is set or the folder cannot be opened.
std::vector<TAlbumItem> TAlbumModel::ReadFolder() const {
    std::vector<TAlbumItem> items;
    if (folder_.isEmpty()) return items;
    // Plain directory reading: a folder of 100,000 files costs one stat per listed
    // file, relative to the open folder, and no per-file objects beyond the item.
    DIR* dir = opendir(QFile::encodeName(folder_).constData());
    if (!dir) return items;
    const TAlbumMask mask(masks_.toStdString());
    const QString prefix = folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + u'/';
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // DT_UNKNOWN is kept because some file systems do not fill d_type; the fstatat below then
        // decides.
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        // The mask is checked before the stat, so names filtered out cost no system call.
        if (!mask.Shows(name, false)) continue;
        // Regular files and links to them, hidden ones included; no folders, devices,
        // pipes or sockets (reading one could block).
        struct stat status {};
        // The flags of 0 follow symbolic links, so a link is listed only when its target is a
        // regular file; a broken link fails the call and is skipped.
        if (fstatat(dirfd(dir), name, &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
        TAlbumItem item;
        item.Name = QFile::decodeName(name);
        item.Path = prefix + item.Name;
        item.Size = qint64(status.st_size);
        // Seconds and nanoseconds become milliseconds: 2 s and 250,000,000 ns give 2250.
        item.Modified =
            qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000;
        const TTypeInfo& type = TypeOf(item.Name);
        item.TypeName = type.Name;
        item.IconKey = type.IconKey;
        items.push_back(std::move(item));
    }
    closedir(dir);
    SortItems(items);
    return items;
}

// Works on index entries holding precomputed keys, so each name and each type name is collated
// once rather than once per comparison.
void TAlbumModel::SortItems(std::vector<TAlbumItem>& items) const {
    // Collating is slow: a folder of 100,000 files would collate millions of pairs.
    // Every name gets its key once, every type name its rank once.
    std::vector<QString> typeNames;
    for (const TAlbumItem& item : items)
        typeNames.push_back(item.TypeName);
    // An exact sort and unique drop duplicate type names before the costlier locale sort.
    std::sort(typeNames.begin(), typeNames.end());
    typeNames.erase(std::unique(typeNames.begin(), typeNames.end()), typeNames.end());
    std::stable_sort(typeNames.begin(), typeNames.end(), [](const QString& a, const QString& b) {
        return a.localeAwareCompare(b) < 0;
    });
    QHash<QString, int> typeRank;
    // The rank grows only when a name collates differently from its neighbour, so type names the
    // locale treats as equal share one rank and fall through to the name key.
    for (std::size_t i = 0, rank = 0; i < typeNames.size(); ++i) {
        if (i > 0 && typeNames[i - 1].localeAwareCompare(typeNames[i]) != 0) ++rank;
        typeRank.insert(typeNames[i], int(rank));
    }
    struct TEntry {
        std::size_t Index;
        int TypeRank;
        TNaturalOrder::TKey Key;
    };
    std::vector<TEntry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        entries.push_back({i, typeRank.value(items[i].TypeName), nameOrder_.Key(items[i].Name)});
    // Gives -1, 0 or 1; equal values in the chosen column fall back to the natural name key, and
    // the name column uses that key alone.
    const auto compare = [&](const TEntry& a, const TEntry& b) {
        const TAlbumItem &x = items[a.Index], &y = items[b.Index];
        switch (sortColumn_) {
        case ColSize:
            if (x.Size != y.Size) return x.Size < y.Size ? -1 : 1;
            break;
        case ColType:
            if (a.TypeRank != b.TypeRank) return a.TypeRank < b.TypeRank ? -1 : 1;
            break;
        case ColModified:
            if (x.Modified != y.Modified) return x.Modified < y.Modified ? -1 : 1;
            break;
        default:
            break;
        }
        return a.Key.Compare(b.Key);
    };
    // Descending order inverts the whole comparison, the name tie-break included; the stable sort
    // keeps read order for entries that compare equal.
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        const int c = compare(a, b);
        return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<TAlbumItem> sorted;
    sorted.reserve(items.size());
    // Items are moved out by their index into the new vector, which then replaces the input.
    for (const TEntry& entry : entries)
        sorted.push_back(std::move(items[entry.Index]));
    items = std::move(sorted);
}

// Per-pair form of the same order, used by Refresh to place new files; it collates on every call
// and compares type names directly instead of by rank. For size and date, "a < b ? -1 : a > b"
// yields -1, 0 or 1.
bool TAlbumModel::Less(const TAlbumItem& a, const TAlbumItem& b) const {
    int c = 0;
    switch (sortColumn_) {
    case ColSize:
        c = a.Size < b.Size ? -1 : a.Size > b.Size;
        break;
    case ColType:
        c = a.TypeName.localeAwareCompare(b.TypeName);
        break;
    case ColModified:
        c = a.Modified < b.Modified ? -1 : a.Modified > b.Modified;
        break;
    default:
        break;
    }
    if (c == 0) c = nameOrder_.Compare(a.Name, b.Name);
    return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
}

// Drops every watched path before adding the current folder, so at most one directory is watched
// at a time and none when the folder is empty.
void TAlbumModel::Watch() {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    if (!folder_.isEmpty()) watcher_.addPath(folder_);
}

// A full reset, since every row is replaced; the absolute path keeps item paths comparable with
// the absolute paths RowOf looks up.
void TAlbumModel::SetFolder(const QString& folder, const QString& maskList) {
    beginResetModel();
    folder_ = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    masks_ = maskList;
    items_ = ReadFolder();
    rowOfPath_.clear();
    endResetModel();
    Watch();
    emit folderRead();
}

void TAlbumModel::SetMasks(const QString& maskList) {
    SetFolder(folder_, maskList);
}

// Stopping the timer first keeps a change that is still pending from running Refresh after the
// list is emptied.
void TAlbumModel::Close() {
    changeTimer_.stop();
    beginResetModel();
    folder_.clear();
    items_.clear();
    rowOfPath_.clear();
    endResetModel();
    Watch();
}

void TAlbumModel::Refresh() {
    changeTimer_.stop();
    // The folder is gone or was never set: rows are dropped without re-adding a watch.
    if (!QFileInfo(folder_).isDir()) {
        // The folder itself went away: nothing is left to show.
        beginResetModel();
        items_.clear();
        rowOfPath_.clear();
        endResetModel();
        emit folderRead();
        return;
    }
    std::vector<TAlbumItem> fresh = ReadFolder();
    std::unordered_map<std::u16string, std::size_t> freshByName;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        freshByName.emplace(fresh[i].Name.toStdU16String(), i);
    std::vector<bool> known(fresh.size(), false);
    // Rows that vanished go, from the bottom up; rows that changed are updated.
    for (int row = int(items_.size()) - 1; row >= 0; --row) {
        const auto found = freshByName.find(items_[std::size_t(row)].Name.toStdU16String());
        if (found == freshByName.end()) {
            beginRemoveRows({}, row, row);
            items_.erase(items_.begin() + row);
            // Every removal moves the rows below it, so the path-to-row map is dropped.
            rowOfPath_.clear();
            endRemoveRows();
            continue;
        }
        known[found->second] = true;
        TAlbumItem& item = items_[std::size_t(row)];
        const TAlbumItem& now = fresh[found->second];
        // Only a different size or modification time counts as a change; the name is the same, so
        // the copied type info is unchanged.
        if (item.Size != now.Size || item.Modified != now.Modified) {
            item = now;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
    // New files go where the sort order puts them.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (known[i]) continue;
        const auto at = std::lower_bound(
            items_.begin(), items_.end(), fresh[i],
            [this](const TAlbumItem& a, const TAlbumItem& b) { return Less(a, b); });
        const int row = int(at - items_.begin());
        beginInsertRows({}, row, row);
        items_.insert(at, std::move(fresh[i]));
        rowOfPath_.clear();
        endInsertRows();
    }
    Watch();
    emit folderRead();
}

// The map is rebuilt on the first lookup after any row change; a relative path is resolved against
// the working directory, and a path that is not listed gives -1.
int TAlbumModel::RowOf(const QString& path) const {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (rowOfPath_.isEmpty())
        for (std::size_t i = 0; i < items_.size(); ++i)
            rowOfPath_.insert(items_[i].Path, int(i));
    return rowOfPath_.value(absolute, -1);
}

// Size and modification time are part of the key, so a file changed on disk yields a different key
// for the same path and box.
TThumbnailKey TAlbumModel::KeyOf(int row, int boxWidth, int boxHeight) const {
    const TAlbumItem& item = Item(row);
    return {item.Path, item.Size, item.Modified, boxWidth, boxHeight};
}

QIcon TAlbumModel::IconOf(int row) const {
    return IconFor(Item(row).IconKey);
}

int TAlbumModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

int TAlbumModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The row check guards against indexes that outlived a removal; dates show in the locale's short
// format.
QVariant TAlbumModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(items_.size())) return {};
    const TAlbumItem& item = Item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColName:
            return item.Name;
        case ColSize:
            return SizeText(item.Size);
        case ColType:
            return item.TypeName;
        case ColModified:
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(item.Modified),
                                      QLocale::ShortFormat);
        }
        return {};
    case Qt::EditRole:
        // The editor starts from the bare file name; other columns offer nothing to edit.
        return index.column() == ColName ? QVariant(item.Name) : QVariant();
    case Qt::DecorationRole:
        return index.column() == ColName ? QVariant(IconOf(index.row())) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ColSize ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                         : QVariant();
    case PathRole:
        return item.Path;
    default:
        return {};
    }
}

QVariant TAlbumModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Alignment is answered before the display-role check so the size header lines up with its
    // right-aligned cells.
    if (role == Qt::TextAlignmentRole && section == ColSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case ColName:
        return QStringLiteral("Name");
    case ColSize:
        return QStringLiteral("Size");
    case ColType:
        return QStringLiteral("Type");
    case ColModified:
        return QStringLiteral("Date Modified");
    }
    return {};
}

Qt::ItemFlags TAlbumModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == ColName) f |= Qt::ItemIsEditable;
    return f;
}

// The row must be valid; it is not checked. Keeping the same name counts as success without
// touching the disk, and an existing target is refused so no file is overwritten.
bool TAlbumModel::Rename(int row, const QString& newName) {
    TAlbumItem& item = items_[std::size_t(row)];
    if (newName == item.Name) return true;
    if (!ValidName(newName)) {
        emit renameFailed(QStringLiteral("The name \"%1\" is not a valid file name.").arg(newName));
        return false;
    }
    const QString target = QDir(folder_).filePath(newName);
    if (QFileInfo::exists(target)) {
        emit renameFailed(
            QStringLiteral("Cannot rename \"%1\": \"%2\" already exists.").arg(item.Name, newName));
        return false;
    }
    QFile file(item.Path);
    if (!file.rename(target)) {
        emit renameFailed(
            QStringLiteral("Cannot rename \"%1\": %2").arg(item.Name, file.errorString()));
        return false;
    }
    item.Name = newName;
    // The row keeps its place even when the new name would sort elsewhere; the absolute path
    // matches the keys RowOf builds.
    item.Path = QFileInfo(target).absoluteFilePath();
    rowOfPath_.clear();
    // The extension may have changed, so the type name and icon are looked up again.
    const TTypeInfo& type = TypeOf(newName);
    item.TypeName = type.Name;
    item.IconKey = type.IconKey;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool TAlbumModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != ColName) return false;
    return Rename(index.row(), value.toString());
}

// Persistent indexes, such as the selection and the current item, are remapped by path so they
// follow their files: a file moving from row 0 to row 5 keeps its index pointing at it.
void TAlbumModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<QString> paths;
    for (const QModelIndex& i : before)
        paths.push_back(Item(i.row()).Path);
    sortColumn_ = column;
    sortOrder_ = order;
    SortItems(items_);
    rowOfPath_.clear();
    QHash<QString, int> rows;
    for (std::size_t i = 0; i < items_.size(); ++i)
        rows.insert(items_[i].Path, int(i));
    QModelIndexList after;
    for (std::size_t i = 0; i < paths.size(); ++i)
        after.push_back(index(rows.value(paths[i]), before[qsizetype(i)].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList TAlbumModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

// Indexes from several columns of one row give one URL, and the rows are sorted so the URLs come
// in display order.
QMimeData* TAlbumModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && !rows.contains(i.row())) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        urls.push_back(QUrl::fromLocalFile(Item(row).Path));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

Qt::DropActions TAlbumModel::supportedDragActions() const {
    // Only copies: a move would make the views remove the rows themselves.
    return Qt::CopyAction;
}

} // namespace vz
