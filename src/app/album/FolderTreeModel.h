#pragma once

#include "app/album/FolderPlaces.h"

#include <QAbstractItemModel>
#include <QFileIconProvider>

#include <memory>
#include <vector>

namespace vz {

// The folders of the album's tree under several top-level places (home, pictures,
// drives, bookmarks, the root; see FolderPlaces). A folder's subfolders are read
// when it is first expanded and again by Relist; hidden folders are left out.
// Folders below the places can be renamed in place; files dropped on a folder are
// copied there, or moved with the move action.
class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TFolderTreeModel(const QList<TFolderPlace>& places, QObject* parent = nullptr);
    ~TFolderTreeModel() override;

    QString FilePath(const QModelIndex& index) const;
    // The folder's item under the deepest place that holds it (its parents are read
    // as needed); invalid when no place holds it or a part of it is not listed.
    QModelIndex IndexOf(const QString& folder);
    // Reads a listed folder's subfolders again, keeping the items still there.
    void Relist(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    struct TNode;
    TNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const TNode* node) const;
    void List(TNode& node, const QModelIndex& index);
    void Insert(TNode& node, const QModelIndex& index, const QString& name);

    std::vector<std::unique_ptr<TNode>> places_;
    QFileIconProvider icons_;
};

} // namespace vz
