#pragma once

#include <QTreeView>

namespace vz {

class TFolderTreeModel;

// The album's folder tree (`Folders`): the folders under the places a file manager
// shows first (home, pictures, desktop, documents, drives, bookmarks, the root), with
// tree lines and buttons. Selecting a folder expands it and reports it,
// so the file list follows; a double click toggles a node; names can be edited in
// place and files dropped on a folder (copied, or moved with Shift); a context menu
// renames or shows the properties of a folder. Hidden folders are left out. The tree reads nothing
// until it is first activated.
class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    void SetActive(bool on);
    bool Active() const { return model_ != nullptr; }
    // Expands the tree down to the folder and selects it (the list follows).
    void BrowseTo(const QString& folder);
    // The selected folder, empty when none.
    QString CurrentFolder() const;

signals:
    void folderSelected(const QString& folder);

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Copy, or move with Shift, as file managers do, whatever the source proposes.
    static void ChooseDropAction(QDropEvent& event);

    void CurrentChanged(const QModelIndex& current);
    // Rename and properties of a folder.
    void ShowMenu(const QPoint& pos);

    TFolderTreeModel* model_ = nullptr;
    QString pending_;
};

} // namespace vz
