#include "app/album/FolderTree.h"

#include "app/album/FilePropertiesDialog.h"
#include "app/album/FolderPlaces.h"
#include "app/album/FolderTreeModel.h"

#include <QDir>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>

namespace vz {

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("Folders"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TFolderTree::ShowMenu);
}

void TFolderTree::ShowMenu(const QPoint& pos) {
    const QModelIndex index = model_ ? indexAt(pos) : QModelIndex();
    if (!index.isValid()) return;
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("&Rename")), &QAction::triggered, this,
            [this, index] { edit(index); });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("P&roperties")), &QAction::triggered, this,
            [this, index] {
                TFilePropertiesDialog dialog(model_->FilePath(index), QStringLiteral("Folder"),
                                             QSize(), this);
                dialog.exec();
            });
    menu.exec(viewport()->mapToGlobal(pos));
}

void TFolderTree::ChooseDropAction(QDropEvent& event) {
    const bool move = event.modifiers() & Qt::ShiftModifier;
    const Qt::DropAction action = move ? Qt::MoveAction : Qt::CopyAction;
    if (event.possibleActions() & action) event.setDropAction(action);
}

// The view accepts with the action the source proposed (file managers propose a
// move); the answer is put back to the chosen one, so a source never deletes files
// that were only copied.
void TFolderTree::dragMoveEvent(QDragMoveEvent* event) {
    ChooseDropAction(*event);
    const Qt::DropAction chosen = event->dropAction();
    QTreeView::dragMoveEvent(event);
    if (event->isAccepted()) event->setDropAction(chosen);
}

void TFolderTree::dropEvent(QDropEvent* event) {
    ChooseDropAction(*event);
    const Qt::DropAction chosen = event->dropAction();
    QTreeView::dropEvent(event);
    if (event->isAccepted()) event->setDropAction(chosen);
}

void TFolderTree::SetActive(bool on) {
    if (!on || model_) return;
    model_ = new TFolderTreeModel(FolderPlaces(), this);
    setModel(model_);
    // A folder shows what changed on disk since it was read each time it opens.
    connect(this, &QTreeView::expanded, model_, &TFolderTreeModel::Relist);
    // Selection, not the current item: a view that gets the focus makes its first
    // item current without selecting it, and that must not move the list.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = currentIndex();
        if (selectionModel()->isSelected(current)) CurrentChanged(current);
    });
    if (!pending_.isEmpty()) BrowseTo(std::exchange(pending_, QString()));
}

void TFolderTree::CurrentChanged(const QModelIndex& current) {
    if (!current.isValid()) return;
    expand(current);
    emit folderSelected(model_->FilePath(current));
}

void TFolderTree::BrowseTo(const QString& folder) {
    if (!model_) {
        pending_ = folder;
        return;
    }
    const QModelIndex index = model_->IndexOf(folder);
    if (!index.isValid()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString TFolderTree::CurrentFolder() const {
    return model_ && currentIndex().isValid() ? model_->FilePath(currentIndex()) : QString();
}

} // namespace vz
