#pragma once

#include "features/lists/ListEditor.h"

namespace vz {

// "Manage Favorites": edits a copy of the favorites file (created empty when it is
// missing) and writes it back only on OK. The list is shown sorted without regard to
// letter case; import and export use ".fav" files. When the file cannot be written
// the error is shown and the dialog stays open, so no edit is lost; when it cannot be
// read, OK is disabled so the unread file is never replaced.
class TFavoritesDialog : public TListEditor {
    Q_OBJECT
public:
    explicit TFavoritesDialog(const QString& favoritesFile, QWidget* parent = nullptr);

    const QString& FileName() const { return fileName_; }

public slots:
    // Saves the list to the favorites file and closes the dialog.
    void accept() override;

private:
    void LoadFavorites();

    QString fileName_;
};

} // namespace vz
