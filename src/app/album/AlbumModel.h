#pragma once

#include "app/album/ThumbnailCache.h"
#include "platform/NaturalOrder.h"

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QTimer>

#include <vector>

namespace vz {

// One file of the album's folder.
struct TAlbumItem {
    QString Name;
    QString Path;
    qint64 Size = 0;
    qint64 Modified = 0; // milliseconds since the epoch
    QString TypeName;    // as the desktop names the file's type
    QString IconKey;     // the type's icon, looked up once per type
};

// The files of one folder that pass the album's filter (no folders, hidden files
// included), with the columns of the report view: name, size, type, modified. The
// folder is watched: files that appear, vanish or change on disk are merged in
// without disturbing the other rows. Names can be edited in place (the file is
// renamed; a failure is reported by renameFailed). Rows drag out as file URLs.
class TAlbumModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColName, ColSize, ColType, ColModified, ColumnCount };
    enum TRole { PathRole = Qt::UserRole + 1 };

    explicit TAlbumModel(QObject* parent = nullptr);

    // Lists the folder's files that `maskList` lets through (AlbumEnumFolder's rule).
    void SetFolder(const QString& folder, const QString& maskList);
    void SetMasks(const QString& maskList);
    // Reads the folder again and merges the differences.
    void Refresh();
    // Empties the list and stops watching.
    void Close();

    const QString& Folder() const { return folder_; }
    const QString& Masks() const { return masks_; }
    const TAlbumItem& Item(int row) const { return items_[std::size_t(row)]; }
    // Row of a file by its full path, -1 when not listed.
    int RowOf(const QString& path) const;
    TThumbnailKey KeyOf(int row, int boxWidth, int boxHeight) const;
    QIcon IconOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }

signals:
    void renameFailed(const QString& message);
    // The rows were read again from the disk (after SetFolder, Refresh or a change).
    void folderRead();

private:
    struct TTypeInfo {
        QString Name;
        QString IconKey;
    };
    // Type name and icon of a file, looked up once per extension.
    const TTypeInfo& TypeOf(const QString& fileName) const;
    QIcon IconFor(const QString& iconKey) const;
    std::vector<TAlbumItem> ReadFolder() const;
    bool Less(const TAlbumItem& a, const TAlbumItem& b) const;
    // Sorts by the column and order, as Less would, with each name collated once.
    void SortItems(std::vector<TAlbumItem>& items) const;
    void Watch();
    bool Rename(int row, const QString& newName);

    QString folder_;
    QString masks_;
    std::vector<TAlbumItem> items_;
    int sortColumn_ = ColType;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QFileSystemWatcher watcher_;
    QTimer changeTimer_;
    mutable QHash<QString, TTypeInfo> types_;
    mutable QHash<QString, QIcon> icons_;
    mutable QHash<QString, int> rowOfPath_; // made on demand, emptied when rows change
    TNaturalOrder nameOrder_;               // the viewer steps through a folder in this order too
};

// Size column text: whole kilobytes rounded up, as file lists show them ("1 KB").
QString SizeText(qint64 bytes);

} // namespace vz
