/*
 * A lazily filled tree model of folders. Each top-level node is a place. A node's subfolders are
 * read from disk only when the view fetches more for it, when IndexOf walks through it or when
 * Relist refreshes it. Every index carries its TNode as the internal pointer, owned through
 * places_ or its parent's Children, and a row is the node's position in those Children, which are
 * kept in Before order as they are filled. Renames, drops and Relist report their row changes
 * through the begin/end calls, so views stay consistent.
 */
#include "app/album/FolderTreeModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace vz {

struct TFolderTreeModel::TNode {
    QString Name;
    QString Path;
    TNode* Parent = nullptr;
    std::vector<std::unique_ptr<TNode>> Children;
    // True once Children hold the folder's subfolders; until then Children is empty.
    bool Listed = false;

    // A linear search that returns -1 when the node is not a child.
    int RowOf(const TNode* child) const {
        for (std::size_t row = 0; row < Children.size(); ++row)
            if (Children[row].get() == child) return int(row);
        return -1;
    }
    TNode* Child(const QString& name) const {
        for (const auto& child : Children)
            if (child->Name == name) return child.get();
        return nullptr;
    }
    // Renaming "/a/old" to "/a/new" turns the descendant "/a/old/x/y" into "/a/new/x/y".
    void Rebase(const QString& path) {
        Path = path;
        for (const auto& child : Children)
            child->Rebase(Path + u'/' + child->Name);
    }
};

namespace {

// QDir::Hidden is not set, so hidden folders are left out.
constexpr QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot;

bool Before(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    // Case-insensitive first, with a case-sensitive tie-break so the order is total. This sorts
    // "apple", "banana", "Banana" as apple, Banana, banana.
    return folded != 0 ? folded < 0 : a < b;
}

QStringList Subfolders(const QString& path) {
    QStringList names = QDir(path).entryList(kFolders, QDir::NoSort);
    // Sorted with the same Before that Insert searches with, so inserted rows fall in place.
    std::sort(names.begin(), names.end(), Before);
    return names;
}

QString Joined(const QString& folder, const QString& name) {
    // Avoids a double slash under the root: "/" and "home" give "/home".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool Holds(const QString& place, const QString& folder) {
    // The slash stops "/home/ann" from holding "/home/anna".
    return folder == place || folder.startsWith(place.endsWith(u'/') ? place : place + u'/');
}

} // namespace

TFolderTreeModel::TFolderTreeModel(const QList<TFolderPlace>& places, QObject* parent)
    : QAbstractItemModel(parent) {
    for (const TFolderPlace& place : places) {
        auto node = std::make_unique<TNode>();
        node->Name = place.Name;
        node->Path = place.Path;
        // Places have no Parent, and their children are read on demand.
        places_.push_back(std::move(node));
    }
}

TFolderTreeModel::~TFolderTreeModel() = default;

TFolderTreeModel::TNode* TFolderTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::IndexOfNode(const TNode* node) const {
    if (!node) return {};
    if (!node->Parent) {
        // A place's row is found by scanning places_, since it has no parent to ask.
        for (std::size_t row = 0; row < places_.size(); ++row)
            if (places_[row].get() == node)
                return createIndex(int(row), 0, const_cast<TNode*>(node));
        return {};
    }
    return createIndex(node->Parent->RowOf(node), 0, const_cast<TNode*>(node));
}

QString TFolderTreeModel::FilePath(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? node->Path : QString();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const TNode* up = NodeOf(parent);
    const auto& list = up ? up->Children : places_;
    if (row >= int(list.size())) return {};
    return createIndex(row, 0, list[std::size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const {
    const TNode* node = NodeOf(child);
    return node ? IndexOfNode(node->Parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt convention, only column 0 has children.
    if (parent.column() > 0) return 0;
    const TNode* node = NodeOf(parent);
    return int(node ? node->Children.size() : places_.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
    const TNode* node = NodeOf(index);
    if (!node) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Name;
    case Qt::ToolTipRole:
        return node->Path;
    case Qt::DecorationRole:
        return icons_.icon(QFileInfo(node->Path));
    default:
        return {};
    }
}

bool TFolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TNode* node = NodeOf(index);
    // Top-level places cannot be renamed, and only the EditRole is accepted.
    if (!node || !node->Parent || role != Qt::EditRole) return false;
    const QString name = value.toString();
    // Rejects names that would point outside the parent folder or back at it.
    if (name.isEmpty() || name == node->Name || name.contains(u'/') || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    const QString target = Joined(node->Parent->Path, name);
    // An existing target is refused so the rename never replaces anything; the node changes only
    // after the disk rename succeeds.
    if (QFileInfo::exists(target) || !QDir().rename(node->Path, target)) return false;
    node->Name = name;
    node->Rebase(target);
    // Only this row is reported; the descendants' new paths leave their displayed names unchanged.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    if (!node) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // Places accept drops but cannot be dragged or edited.
    if (node->Parent) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return flags;
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const {
    const TNode* node = NodeOf(parent);
    if (!node) return !places_.empty();
    if (node->Listed) return !node->Children.empty();
    // Before listing, one matching entry is enough to show the expand button without reading the
    // whole folder.
    return QDirIterator(node->Path, kFolders).hasNext();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TNode* node = NodeOf(parent);
    return node && !node->Listed;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (TNode* node = NodeOf(parent); node && !node->Listed) List(*node, parent);
}

void TFolderTreeModel::List(TNode& node, const QModelIndex& index) {
    // Set even when nothing is found, so an empty folder is not read again and hasChildren reports
    // false.
    node.Listed = true;
    const QStringList names = Subfolders(node.Path);
    if (names.isEmpty()) return;
    // Children is still empty here, so rows 0 to n-1 are inserted in one step.
    beginInsertRows(index, 0, int(names.size()) - 1);
    for (const QString& name : names) {
        auto child = std::make_unique<TNode>();
        child->Name = name;
        child->Path = Joined(node.Path, name);
        child->Parent = &node;
        node.Children.push_back(std::move(child));
    }
    endInsertRows();
}

void TFolderTreeModel::Insert(TNode& node, const QModelIndex& index, const QString& name) {
    // The new child goes before the first child that sorts after it: with "a" and "c", the name
    // "b" gets row 1.
    const auto at = std::find_if(node.Children.begin(), node.Children.end(),
                                 [&](const auto& child) { return Before(name, child->Name); });
    const int row = int(at - node.Children.begin());
    beginInsertRows(index, row, row);
    auto child = std::make_unique<TNode>();
    child->Name = name;
    child->Path = Joined(node.Path, name);
    child->Parent = &node;
    node.Children.insert(node.Children.begin() + row, std::move(child));
    endInsertRows();
}

void TFolderTreeModel::Relist(const QModelIndex& index) {
    TNode* node = NodeOf(index);
    // A node that was never listed is skipped, because it will read fresh when first fetched.
    if (!node || !node->Listed) return;
    const QStringList names = Subfolders(node->Path);
    // Removed from the back, so the rows not yet checked keep their numbers; erasing a node frees
    // its whole subtree.
    for (int row = int(node->Children.size()) - 1; row >= 0; --row) {
        if (names.contains(node->Children[std::size_t(row)]->Name)) continue;
        beginRemoveRows(index, row, row);
        node->Children.erase(node->Children.begin() + row);
        endRemoveRows();
    }
    // Folders that remain keep their nodes and subtrees; new names are inserted in sorted
    // position.
    for (const QString& name : names)
        if (!node->Child(name)) Insert(*node, index, name);
}

QModelIndex TFolderTreeModel::IndexOf(const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    TNode* best = nullptr;
    // The longest containing place wins, so "/home/ann/Pictures/trips" starts from the Pictures
    // place rather than Home or the root.
    for (const auto& place : places_)
        if (Holds(place->Path, path) && (!best || place->Path.size() > best->Path.size()))
            best = place.get();
    if (!best) return {};
    TNode* node = best;
    QModelIndex index = IndexOfNode(node);
    // What remains, such as "/trips/rome", is walked one name at a time.
    const QString rest = path.mid(best->Path.size());
    for (const QString& name : rest.split(u'/', Qt::SkipEmptyParts)) {
        // Listing on the way creates the nodes and inserts their rows for attached views.
        if (!node->Listed) List(*node, index);
        node = node->Child(name);
        // A missing step, such as a hidden or absent folder, gives an invalid index.
        if (!node) return {};
        index = IndexOfNode(node);
    }
    return index;
}

QStringList TFolderTreeModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TFolderTreeModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes)
        if (const TNode* node = NodeOf(index)) urls << QUrl::fromLocalFile(node->Path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

bool TFolderTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                       const QModelIndex& parent) const {
    // A drop is accepted only onto a node, with URLs, as a copy or a move.
    return NodeOf(parent) && data && data->hasUrls() &&
           (action == Qt::CopyAction || action == Qt::MoveAction);
}

bool TFolderTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const QString folder = NodeOf(parent)->Path;
    bool all = true;
    for (const QUrl& url : data->urls()) {
        // Non-local URLs are skipped without counting as failures.
        if (!url.isLocalFile()) continue;
        const QString source = url.toLocalFile();
        const QString target = Joined(folder, QFileInfo(source).fileName());
        // A file dropped into the folder it already sits in is left alone.
        if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) continue;
        const bool done =
            action == Qt::MoveAction ? QFile::rename(source, target) : QFile::copy(source, target);
        all = all && done;
    }
    // The target is relisted so moved or copied folders appear at once, even when some items
    // failed.
    Relist(parent);
    return all;
}

Qt::DropActions TFolderTreeModel::supportedDropActions() const {
    // Both actions are allowed here; the view picks the action from the Shift key.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TFolderTreeModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

} // namespace vz
