/*
 * Favorites editor built on TListEditor. Its kind makes the list sorted, refuses empty titles and
 * uses ".fav" files for import and export. The constructor builds the form and then loads the
 * favorites file into the editor's own copy through Start. accept writes that copy back to the
 * file and closes the dialog only if the write succeeds.
 */
#include "features/lists/FavoritesDialog.h"

#include "features/lists/FavoritesList.h"
#include "features/lists/StripedListBox.h"

#include <QPushButton>

#include <exception>

namespace vz {

namespace {

TListEditorKind FavoritesKind() {
    TListEditorKind kind;
    kind.Caption = QStringLiteral("Manage Favorites");
    kind.AddHint = QStringLiteral("Add new Item to Favorites");
    kind.ListFilter = QStringLiteral("Favorites (*.fav)");
    kind.DefaultSuffix = QStringLiteral("fav");
    kind.Sorted = true;
    kind.EmptyTitles = false;
    return kind;
}

} // namespace

TFavoritesDialog::TFavoritesDialog(const QString& favoritesFile, QWidget* parent)
    : TListEditor(FavoritesKind(), parent), fileName_(favoritesFile) {
    setObjectName(QStringLiteral("FS"));
    BuildForm();
    ListBox()->setObjectName(QStringLiteral("Favorites"));
    resize(592, 393);
    // Loading must follow BuildForm, because Start fills the list box that BuildForm creates.
    LoadFavorites();
}

void TFavoritesDialog::LoadFavorites() {
    TListFile favorites;
    try {
        LoadFavoritesFile(favorites, fileName_);
    } catch (const std::exception& e) {
        // A file that exists but cannot be read is never written over from here.
        OkButton()->setEnabled(false);
        Tell(QString::fromLocal8Bit(e.what()));
    }
    // Runs even after a failure, so the dialog opens on whatever the list holds, which is empty
    // after a failed load.
    Start(favorites);
}

void TFavoritesDialog::accept() {
    try {
        List().SaveToFile(ToListText(fileName_));
    } catch (const std::exception& e) {
        Tell(QString::fromLocal8Bit(e.what()));
        // Returning here keeps the dialog open with the edits intact.
        return;
    }
    TListEditor::accept();
}

} // namespace vz
