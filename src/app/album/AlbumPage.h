#pragma once

#include "imaging/core/Bitmap32.h"

#include <QWidget>

class QComboBox;
class QSplitter;

namespace vz {

class TAlbumList;
class TFolderTree;
class TGradientPanel;
class TAlbumPreview;

// The Album page: on the left `DirBox` with the title "Select Folder", the folder
// tree `Folders` on its gradient `ShellGradient`, the preview `Sight` with
// `Preview` and the filter panel with `ImageFileFilter`; the splitter
// `RbSplitter`; on the right `AlbumPanel` with the file list `Album`. The tree and
// the list are linked: the list shows the folder selected in the tree. Both start
// inactive and read nothing until Activate.
class TAlbumPage : public QWidget {
    Q_OBJECT
public:
    explicit TAlbumPage(QWidget* parent = nullptr, int thumbnailWorkers = 0);

    QWidget* DirBox = nullptr;
    TGradientPanel* Title = nullptr;
    TGradientPanel* ShellGradient = nullptr;
    TFolderTree* Folders = nullptr;
    QWidget* Sight = nullptr;
    TAlbumPreview* Preview = nullptr;
    QWidget* FilterPanel = nullptr;
    QComboBox* ImageFileFilter = nullptr;
    QSplitter* RbSplitter = nullptr;
    QWidget* AlbumPanel = nullptr;
    TAlbumList* Album = nullptr;

    // Activates the tree and the list (they stay active afterwards).
    void Activate();
    // The list browses to and selects the file; the tree browses to its folder.
    void ShowCurrentFile(const QString& fileName);
    // "My Pictures", "My Documents": the tree browses to the folder, the list follows.
    void BrowseFolder(const QString& folder);
    // The mask list of the selected filter entry.
    QString FilterMask() const;
    // ImageFileFilterChange: the list is read again with the chosen entry's masks.
    void ImageFileFilterChange();

signals:
    void sightImageDoubleClicked();

private:
    QWidget* BuildDirBox();
};

} // namespace vz
