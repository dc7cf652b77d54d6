/*
 * Wires up the window's favorites menu. The constructor hooks the Add and Manage actions and
 * builds one action per favorite from the favorites file. fFavorites_ holds the list as last read,
 * and LoadFavoriteItem looks titles up in it. Each change to the file is followed by
 * BuildFavoritesMenu, which rereads the file and replaces the item actions tracked in items_.
 * InstallFavorites first checks that the Add action sits in a menu, because the constructor uses
 * that menu without checking.
 */
#include "features/lists/FavoritesMenu.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/lists/FavoritesDialog.h"
#include "features/lists/FavoritesList.h"

#include <QAction>
#include <QMenu>

#include <exception>

namespace vz {

namespace {

// Returns the first QMenu among the objects the action is attached to, and null for a null action
// or one that is in no menu.
QMenu* MenuOf(QAction* item) {
    if (!item) return nullptr;
    for (QObject* holder : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
    return nullptr;
}

// A menu item's text treats "&" as the mark of its access key; doubled it shows as is.
QString MenuText(const QString& title) {
    QString text = title;
    // A title "R&D.jpg" becomes "R&&D.jpg", which the menu shows as "R&D.jpg" with no access key.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TFavoritesMenu::TFavoritesMenu(TMainWindow& window, TDocument& document)
    : QObject(&window), window_(window), document_(document) {
    setObjectName(QStringLiteral("FavoritesMenu"));
    QAction* add = window.Item(TMenuCommand::AddFavorite);
    QAction* manage = window.Item(TMenuCommand::ManageFavorites);
    FavoritesMenu = MenuOf(add);
    add->setEnabled(true);
    manage->setEnabled(true);
    connect(add, &QAction::triggered, this, &TFavoritesMenu::AddToFavorites);
    connect(manage, &QAction::triggered, this, &TFavoritesMenu::ManageFavorites);
    BuildFavoritesMenu();
}

void TFavoritesMenu::ShowError(const QString& message) {
    window_.ShowError(message);
}

void TFavoritesMenu::BuildFavoritesMenu() {
    // Removes only the earlier favorite items; the fixed Add and Manage items are never in items_.
    for (QAction* item : items_) {
        FavoritesMenu->removeAction(item);
        item->deleteLater();
    }
    items_.clear();
    try {
        LoadFavoritesFile(fFavorites_, FavoritesFileName());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    for (const QString& title : SortedTitles(fFavorites_)) {
        QAction* item = FavoritesMenu->addAction(MenuText(title));
        // The unescaped title is stored as the item's data and captured by value for the lookup
        // when the item is chosen.
        item->setData(title);
        connect(item, &QAction::triggered, this, [this, title] { LoadFavoriteItem(title); });
        items_ << item;
    }
}

void TFavoritesMenu::AddToFavorites() {
    const QStringList selected = window_.AlbumPage().Album->SelectedPaths();
    // A single selected file does not count as a selection; in that case the current document's
    // file is added instead.
    const QStringList paths = selected.size() >= 2 ? selected : QStringList{document_.FileName};
    try {
        // Read again, so the file is never written from a list that failed to load and
        // favorites stored meanwhile by another copy of the program stay.
        const QString fileName = FavoritesFileName();
        LoadFavoritesFile(fFavorites_, fileName);
        for (const QString& path : paths)
            if (!path.isEmpty()) fFavorites_.Add(ToListText(path), ToListText(path));
        fFavorites_.SaveToFile(ToListText(fileName));
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    // Rebuilds even after an error, which rereads the file so the menu matches what is stored.
    BuildFavoritesMenu();
}

void TFavoritesMenu::ManageFavorites() {
    QString fileName;
    try {
        fileName = FavoritesFileName();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // Modal. The dialog saves the file itself on OK, so only the menu needs rebuilding here.
    TFavoritesDialog dialog(fileName, &window_);
    dialog.SetInitialFolder(document_.FileList.Folder);
    if (dialog.exec() == QDialog::Accepted) BuildFavoritesMenu();
}

void TFavoritesMenu::LoadFavoriteItem(const QString& title) {
    const std::string value = fFavorites_.Get(ToListText(title));
    // A title that is not in the list does nothing.
    if (value == TListFile::kMissing) return;
    // As any opened file: the picture first, its folder listed off the interface thread.
    window_.OpenFile(FromListText(value));
    window_.ShowViewPage();
}

TFavoritesMenu* InstallFavorites(TMainWindow& window, TDocument& document) {
    // Null when the Add action is in no menu, because building the menu uses FavoritesMenu without
    // a null check.
    if (!MenuOf(window.Item(TMenuCommand::AddFavorite))) return nullptr;
    return new TFavoritesMenu(window, document);
}

} // namespace vz
