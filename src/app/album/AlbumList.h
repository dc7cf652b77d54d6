#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QListView;
class QTreeView;
class QStackedWidget;
class QAbstractItemView;
class QMenu;

namespace vz {

class TAlbumModel;
class TAlbumThumbnails;
class TAlbumDelegate;

// The album's file list (`Album`): the files of one folder in five view styles
// (0 icons, 1 small icons, 2 list, 3 report with sortable name, size, type and
// date columns, 4 thumbnails), several items selectable, right click selecting,
// in-place renaming, a context menu (open, rename, move to trash, properties),
// dragging files out as file URLs, live updates when the folder changes.
//
// Thumbnails are made on worker threads; the visible ones are asked for first, and
// scrolling drops the waiting work for rows that left the view. The list stays
// inactive (reads no folder) until SetActive(true).
class TAlbumList : public QWidget {
    Q_OBJECT
public:
    explicit TAlbumList(QWidget* parent = nullptr, int workers = 0);
    ~TAlbumList() override;

    // --- what the program relies on ---
    QStringList SelectedPaths() const; // in display order
    QString FirstSelectedPath() const; // empty when none
    int SelectedCount() const;
    // A file: shows its folder and selects it. A folder: shows it.
    void BrowseTo(const QString& path);
    void Refresh();
    void SelectAll();
    void ClearSelection();
    // "&Select All" / "U&nselect All": the style is kept.
    void SelectAllAlbum(bool on);
    int ViewStyle() const { return viewStyle_; }
    void SetViewStyle(int style);
    void SetThumbnailSize(int width, int height);
    QSize ThumbnailSize() const;
    void SetCaptions(bool on);
    void SetDetails(bool on);
    bool Captions() const;
    bool Details() const;
    // The folder of "Thumbnails.Cache" (loaded at once) and the save-cache call.
    void SetCacheFolder(const QString& folder);
    void SaveThumbnailCache();
    void SetActive(bool on);
    bool Active() const { return active_; }
    // The filter's mask list; the list is read again.
    void SetMasks(const QString& maskList);
    const QString& Masks() const { return masks_; }
    QString Folder() const;

    // --- parts, for the page and for tests ---
    TAlbumModel& Model() const { return *model_; }
    TAlbumThumbnails& Thumbnails() const { return *thumbnails_; }
    QAbstractItemView* CurrentView() const;
    QListView* ListView() const { return list_; }
    QTreeView* ReportView() const { return report_; }
    QMenu* ContextMenu() const { return menu_; }
    // Rows whose cells are in view, top to bottom (thumbnail and icon styles).
    QList<int> VisibleRows() const;

    // Asks the user, then moves the selected files to the trash.
    void TrashSelected();
    // The question before moving to the trash (true: go ahead) and the display of a
    // failure; message boxes unless replaced.
    std::function<bool(const QString& question)> Ask;
    std::function<void(const QString& message)> Tell;
    void RenameCurrent();
    void ShowProperties();

signals:
    // A left click in the list, on an item or not (the window opens the first selected file).
    void clicked();
    // A double click on an item, or "Open" from the context menu (the window shows it).
    void activated();
    // The files were renamed, moved or changed by the list itself.
    void filesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildViews();
    void BuildMenu();
    void ApplyStyle();
    void ScheduleThumbnails();
    void RequestThumbnails();
    void ShowMenu(QAbstractItemView* view, const QPoint& pos);
    void ShowHeaderMenu(const QPoint& pos);
    void ShowFolder(const QString& folder);
    void Select(const QString& path);

    TAlbumModel* model_;
    TAlbumThumbnails* thumbnails_;
    TAlbumDelegate* delegate_;
    QString masks_;
    QStackedWidget* stack_ = nullptr;
    QListView* list_ = nullptr;
    QTreeView* report_ = nullptr;
    QMenu* menu_ = nullptr;
    QTimer scheduleTimer_;
    int viewStyle_ = 4;
    bool active_ = false;
    QString pendingFolder_; // shown once active
    QString pendingSelect_; // selected once shown
};

} // namespace vz
