#pragma once

#include "base/ListFile.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace vz {

class TDocument;
class TMainWindow;

// The window's "Fav&orites" menu: "&Add", "&Manage Favorites", a separator, then one
// item per favorite, titles ordered alphabetically without regard to letter case and
// shown exactly as stored. The menu is built from the favorites file in the data
// folder (created empty when missing) when installed, after "&Add" and after the
// favorites dialog is confirmed. Choosing an item opens its file in the View page.
// Errors of the favorites file are shown in the window's message box.
class TFavoritesMenu : public QObject {
    Q_OBJECT
public:
    // Takes the menu that holds the window's "&Add" item, enables its two fixed items
    // and builds the list. Owned by the window.
    TFavoritesMenu(TMainWindow& window, TDocument& document);

    QMenu* FavoritesMenu = nullptr;
    // The favorites as last read from the file (FFavorites).
    const TListFile& Favorites() const { return fFavorites_; }
    // The favorite items, in menu order.
    const QList<QAction*>& Items() const { return items_; }

    void BuildFavoritesMenu();
    // Adds the album's selection when it holds two or more files, else the current
    // file, each with its path as title; saves the file and rebuilds the menu.
    void AddToFavorites();
    // The favorites dialog; confirmed, the menu is rebuilt.
    void ManageFavorites();
    // Opens the file of the favorite with this title (nothing when it is not one).
    void LoadFavoriteItem(const QString& title);

private:
    void ShowError(const QString& message);

    TMainWindow& window_;
    TDocument& document_;
    TListFile fFavorites_;
    QList<QAction*> items_;
};

// Installs the favorites into the window (see TFavoritesMenu); null when the window
// has no favorites menu.
TFavoritesMenu* InstallFavorites(TMainWindow& window, TDocument& document);

} // namespace vz
