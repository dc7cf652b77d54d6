/*
 * Hosts the album: a QListView and a QTreeView stacked over one TAlbumModel, sharing a single
 * selection model so that switching styles keeps the selection. Styles 0 to 2 are list layouts, 3
 * is the report tree and 4 is the thumbnail grid painted by TAlbumDelegate. Scrolls, resizes and
 * model resets restart a 10 ms single-shot timer whose timeout asks TAlbumThumbnails for the
 * visible rows first. While inactive, a requested folder and file are only remembered, and they
 * are applied when SetActive(true) comes. A context menu and a key filter drive open, rename,
 * trash and properties.
 */
#include "app/album/AlbumList.h"

#include "app/album/AlbumDelegate.h"
#include "app/album/AlbumModel.h"
#include "app/album/AlbumThumbnails.h"
#include "app/album/FilePropertiesDialog.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ThumbnailFrame.h"
#include "platform/Trash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace vz {

namespace {

constexpr int kMinThumbSize = 25;
constexpr int kMaxThumbSize = 500;
// Bursts of scroll, resize and model signals are merged into one thumbnail request after this
// delay.
constexpr int kScheduleDelayMs = 10;
// Style numbers as SetViewStyle takes them; 0 to 2 are list layouts.
constexpr int kStyleReport = 3;
constexpr int kStyleThumbnails = 4;

// Only the Base role changes; the rest of the view's palette is kept.
void SetBackground(QAbstractItemView* view) {
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(kAlbumBackground));
    view->setPalette(p);
}

// Both views allow extended selection and copy-only dragging out. Editing starts from the edit key
// or a click on an already selected item, and menus arrive through customContextMenuRequested.
void ShareViewSettings(QAbstractItemView* view) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    SetBackground(view);
}

} // namespace

// AlbumFilters() must hold at least one entry, since its first pattern seeds the masks.
TAlbumList::TAlbumList(QWidget* parent, int workers)
    : QWidget(parent), model_(new TAlbumModel(this)),
      thumbnails_(new TAlbumThumbnails(workers, this)),
      delegate_(new TAlbumDelegate(*model_, *thumbnails_, this)),
      masks_(QString::fromStdString(AlbumFilters().front().Pattern)) {
    setObjectName(QStringLiteral("Album"));
    // Ask and Tell are default callbacks that show message boxes; TrashSelected and rename
    // failures go through them.
    Ask = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Move to Trash"), question) ==
               QMessageBox::Yes;
    };
    Tell = [this](const QString& message) {
        QMessageBox::warning(this, QApplication::applicationName(), message);
    };
    BuildViews();
    BuildMenu();
    scheduleTimer_.setSingleShot(true);
    scheduleTimer_.setInterval(kScheduleDelayMs);
    connect(&scheduleTimer_, &QTimer::timeout, this, &TAlbumList::RequestThumbnails);
    // A finished thumbnail repaints only its own cell, and only if its path is still in the model.
    connect(thumbnails_, &TAlbumThumbnails::thumbnailReady, this, [this](const QString& path) {
        const int row = model_->RowOf(path);
        if (row >= 0) list_->update(model_->index(row, 0));
    });
    connect(model_, &TAlbumModel::renameFailed, this, [this](const QString& m) { Tell(m); });
    // Resets, layout changes and finished folder reads all lead to a new thumbnail request.
    connect(model_, &QAbstractItemModel::modelReset, this, &TAlbumList::ScheduleThumbnails);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &TAlbumList::ScheduleThumbnails);
    connect(model_, &TAlbumModel::folderRead, this, &TAlbumList::ScheduleThumbnails);
    ApplyStyle();
}

TAlbumList::~TAlbumList() {
    // The views go before the delegate, the thumbnails and the model they use, and
    // all of them while this object's own members still exist.
    scheduleTimer_.stop();
    // The filters come off first, so no event reaches eventFilter while the views are being
    // destroyed.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(report_)}) {
        view->viewport()->removeEventFilter(this);
        view->removeEventFilter(this);
    }
    // Deleting the stack deletes both views, which are its children, before their delegate and
    // model go.
    delete stack_;
    delete delegate_;
    delete thumbnails_; // waits for the thumbnails being made
    delete model_;
}

void TAlbumList::BuildViews() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    list_ = new QListView(stack_);
    list_->setObjectName(QStringLiteral("AlbumIcons"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(true);
    list_->setSelectionRectVisible(true);
    ShareViewSettings(list_);

    report_ = new QTreeView(stack_);
    report_->setObjectName(QStringLiteral("AlbumReport"));
    report_->setModel(model_);
    // The report shares the list's selection model, so code that reads list_'s selection sees the
    // report's selection too.
    report_->setSelectionModel(list_->selectionModel());
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The indicator is set before sorting is enabled, because enabling sorting sorts at once by
    // the current indicator.
    report_->header()->setSortIndicator(model_->SortColumn(), model_->SortOrder());
    report_->setSortingEnabled(true);
    report_->header()->setSectionsMovable(true);
    report_->header()->setStretchLastSection(false);
    report_->header()->setSortIndicatorShown(true);
    report_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    report_->setColumnWidth(TAlbumModel::ColName, 220);
    report_->setColumnWidth(TAlbumModel::ColSize, 90);
    report_->setColumnWidth(TAlbumModel::ColType, 150);
    report_->setColumnWidth(TAlbumModel::ColModified, 170);
    ShareViewSettings(report_);
    connect(report_->header(), &QWidget::customContextMenuRequested, this,
            &TAlbumList::ShowHeaderMenu);

    stack_->addWidget(list_);
    stack_->addWidget(report_);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(report_)}) {
        // Viewports bring mouse and resize events and the views bring key events; eventFilter
        // tells them apart.
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { emit activated(); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { ShowMenu(view, pos); });
    }
    // Only list_ scrolling matters, since thumbnails are requested only in a list style.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TAlbumList::ScheduleThumbnails);
    connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TAlbumList::ScheduleThumbnails);
}

void TAlbumList::BuildMenu() {
    menu_ = new QMenu(this);
    QAction* open = menu_->addAction(QStringLiteral("&Open"));
    QAction* rename = menu_->addAction(QStringLiteral("&Rename"));
    QAction* trash = menu_->addAction(QStringLiteral("Move to &Trash"));
    menu_->addSeparator();
    QAction* properties = menu_->addAction(QStringLiteral("P&roperties"));
    connect(open, &QAction::triggered, this, [this] { emit activated(); });
    connect(rename, &QAction::triggered, this, &TAlbumList::RenameCurrent);
    connect(trash, &QAction::triggered, this, &TAlbumList::TrashSelected);
    connect(properties, &QAction::triggered, this, &TAlbumList::ShowProperties);
    // The items are enabled each time the menu shows, from the current selection count; rename
    // needs exactly one file.
    connect(menu_, &QMenu::aboutToShow, this, [=, this] {
        const int count = SelectedCount();
        open->setEnabled(count > 0);
        rename->setEnabled(count == 1);
        trash->setEnabled(count > 0);
        properties->setEnabled(count > 0);
    });
}

// Only style 3 uses the report; every other style is shown by list_.
QAbstractItemView* TAlbumList::CurrentView() const {
    return viewStyle_ == kStyleReport ? static_cast<QAbstractItemView*>(report_)
                                      : static_cast<QAbstractItemView*>(list_);
}

// --- styles and sizes ---

void TAlbumList::ApplyStyle() {
    // The report style cancels all thumbnail work. Every other style reconfigures list_ and ends
    // by scheduling a request.
    delegate_->SetThumbnailMode(viewStyle_ == kStyleThumbnails);
    if (viewStyle_ == kStyleReport) {
        stack_->setCurrentWidget(report_);
        thumbnails_->CancelAll();
        return;
    }
    const QFontMetrics metrics = list_->fontMetrics();
    // A row is at least 20 pixels high, or the font height plus 4 if that is more.
    const int line = std::max(20, metrics.height() + 4);
    switch (viewStyle_) {
    case 0: // icons
        list_->setViewMode(QListView::IconMode);
        // Once List has set a flow, the icon mode no longer sets its own.
        list_->setFlow(QListView::LeftToRight);
        list_->setIconSize({32, 32});
        // With 16-pixel text an icon cell is 100x78: the icon plus two text lines and 14 pixels.
        list_->setGridSize({100, 32 + 2 * metrics.height() + 14});
        list_->setWordWrap(true);
        break;
    case 1: // small icons, in rows
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setIconSize({16, 16});
        list_->setGridSize({200, line});
        list_->setWordWrap(false);
        break;
    case 2: // list, in columns
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::TopToBottom);
        list_->setIconSize({16, 16});
        list_->setGridSize({220, line});
        list_->setWordWrap(false);
        break;
    default: // thumbnails
        list_->setViewMode(QListView::IconMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setIconSize({delegate_->BoxWidth(), delegate_->BoxHeight()});
        // The grid comes from the delegate, so cells match what it paints for the current box,
        // captions and details.
        list_->setGridSize(delegate_->CellSize(metrics));
        list_->setWordWrap(false);
        break;
    }
    list_->setWrapping(true);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    stack_->setCurrentWidget(list_);
    // The items are laid out at once with the new grid, before the viewport repaints.
    list_->doItemsLayout();
    list_->viewport()->update();
    ScheduleThumbnails();
}

void TAlbumList::SetViewStyle(int style) {
    // Out-of-range styles are pinned: 7 becomes 4 and -1 becomes 0.
    viewStyle_ = std::clamp(style, 0, kStyleThumbnails);
    ApplyStyle();
}

void TAlbumList::SetThumbnailSize(int width, int height) {
    // Each side is pinned to 25..500, so 600x10 becomes 500x25.
    delegate_->SetBox(std::clamp(width, kMinThumbSize, kMaxThumbSize),
                      std::clamp(height, kMinThumbSize, kMaxThumbSize));
    ApplyStyle();
}

QSize TAlbumList::ThumbnailSize() const {
    return {delegate_->BoxWidth(), delegate_->BoxHeight()};
}

void TAlbumList::SetCaptions(bool on) {
    delegate_->SetCaptions(on);
    ApplyStyle();
}

void TAlbumList::SetDetails(bool on) {
    delegate_->SetDetails(on);
    ApplyStyle();
}

bool TAlbumList::Captions() const {
    return delegate_->Captions();
}

bool TAlbumList::Details() const {
    return delegate_->Details();
}

// --- thumbnails ---

void TAlbumList::ScheduleThumbnails() {
    // Restarting the single-shot timer pushes the request back, so many calls within 10 ms yield
    // one request.
    scheduleTimer_.start();
}

QList<int> TAlbumList::VisibleRows() const {
    // The cells lie in the flow's order (line by line, or column by column), so the
    // first one in view is found by halving and the scan stops at the first one
    // past the view: a folder of any size costs a screenful of cells.
    QList<int> rows;
    const QRect viewport = list_->viewport()->rect();
    const bool lines = list_->flow() == QListView::LeftToRight;
    const auto cell = [this](int row) { return list_->visualRect(model_->index(row, 0)); };
    const auto before = [&](int row) {
        const QRect r = cell(row);
        return lines ? r.bottom() < viewport.top() : r.right() < viewport.left();
    };
    // The search ends at the lowest row not wholly before the view; 1000 rows take about ten
    // visualRect calls.
    int first = 0, end = model_->rowCount();
    while (first < end) {
        const int middle = first + (end - first) / 2;
        if (before(middle))
            first = middle + 1;
        else
            end = middle;
    }
    // Cells between the first and the break that do not overlap the view, such as ones off to the
    // side, are skipped.
    for (int row = first; row < model_->rowCount(); ++row) {
        const QRect r = cell(row);
        if (lines ? r.top() > viewport.bottom() : r.left() > viewport.right()) break;
        if (r.intersects(viewport)) rows.push_back(row);
    }
    return rows;
}

void TAlbumList::RequestThumbnails() {
    // While inactive or outside the thumbnail style, nothing queued is kept.
    if (!active_ || viewStyle_ != kStyleThumbnails) {
        thumbnails_->CancelAll();
        return;
    }
    const QList<int> visible = VisibleRows();
    std::vector<int> order(visible.begin(), visible.end());
    if (!visible.isEmpty()) {
        // A screen ahead and half a screen back, after what is in view.
        const int count = model_->rowCount(), page = int(visible.size());
        // For example, with rows 40 to 59 in view (a page of 20), rows 60 to 79 follow, then rows
        // 39 down to 30.
        for (int row = visible.back() + 1; row < std::min(count, visible.back() + 1 + page); ++row)
            order.push_back(row);
        for (int row = visible.front() - 1; row >= std::max(0, visible.front() - page / 2); --row)
            order.push_back(row);
    }
    std::vector<TThumbnailKey> wanted;
    const QSize box = ThumbnailSize();
    for (int row : order) {
        TThumbnailKey key = model_->KeyOf(row, box.width(), box.height());
        // Keys the thumbnails object already knows are left out, and the order is kept so rows in
        // view come first.
        if (!thumbnails_->Known(key)) wanted.push_back(std::move(key));
    }
    thumbnails_->Request(wanted);
}

void TAlbumList::SetCacheFolder(const QString& folder) {
    // The cache file lives in the given folder, and the repaint lets thumbnails already known show
    // at once.
    thumbnails_->SetCacheFile(
        QDir(folder).filePath(QString::fromLatin1(TThumbnailCache::kFileName)));
    list_->viewport()->update();
    ScheduleThumbnails();
}

void TAlbumList::SaveThumbnailCache() {
    thumbnails_->SaveCache();
}

// --- folder, activity, selection ---

void TAlbumList::SetActive(bool on) {
    // A repeated call with the same state does nothing.
    if (on == active_) return;
    active_ = on;
    if (!on) {
        thumbnails_->CancelAll();
        return;
    }
    thumbnails_->DropIfCacheFileRemoved();
    if (!pendingFolder_.isEmpty()) {
        // The pending values are emptied before use, so a later activation does not apply them
        // again.
        const QString folder = std::exchange(pendingFolder_, QString());
        ShowFolder(folder);
        Select(std::exchange(pendingSelect_, QString()));
    } else {
        model_->Refresh();
    }
}

void TAlbumList::ShowFolder(const QString& folder) {
    // The same folder with the same masks is only refreshed; anything else loads the folder anew.
    if (QDir(folder).absolutePath() == model_->Folder() && model_->Masks() == masks_)
        model_->Refresh();
    else
        model_->SetFolder(folder, masks_);
}

void TAlbumList::Select(const QString& path) {
    // An empty path or one not in the model leaves the selection alone.
    if (path.isEmpty()) return;
    const int row = model_->RowOf(path);
    if (row < 0) return;
    const QModelIndex index = model_->index(row, 0);
    // ClearAndSelect with Rows makes the item current and the only selected row, across all report
    // columns.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    CurrentView()->scrollTo(index);
}

void TAlbumList::BrowseTo(const QString& path) {
    const QFileInfo info(path);
    // A folder shows itself with nothing selected. A file such as /a/b.jpg shows /a and selects
    // /a/b.jpg.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QString file = info.isDir() ? QString() : info.absoluteFilePath();
    // While inactive, only the latest request is remembered; earlier pending ones are overwritten.
    if (!active_) {
        pendingFolder_ = folder;
        pendingSelect_ = file;
        return;
    }
    ShowFolder(folder);
    Select(file);
}

QString TAlbumList::Folder() const {
    // While inactive, the pending folder is reported, since the model has not loaded it yet.
    return active_ || pendingFolder_.isEmpty() ? model_->Folder() : pendingFolder_;
}

void TAlbumList::Refresh() {
    thumbnails_->DropIfCacheFileRemoved();
    if (active_) model_->Refresh();
    list_->viewport()->update();
    ScheduleThumbnails();
}

void TAlbumList::SetMasks(const QString& maskList) {
    masks_ = maskList;
    // The masks are always stored, but reach the model only when it is active and showing a
    // folder. Otherwise the next ShowFolder applies them.
    if (active_ && !model_->Folder().isEmpty()) model_->SetMasks(maskList);
}

void TAlbumList::SelectAll() {
    CurrentView()->selectAll();
}

void TAlbumList::ClearSelection() {
    list_->selectionModel()->clearSelection();
}

// Selection runs on the report view, whose SelectRows behaviour covers whole rows, before the
// remembered style comes back.
void TAlbumList::SelectAllAlbum(bool on) {
    const int remembered = viewStyle_;
    SetViewStyle(kStyleReport);
    if (on)
        SelectAll();
    else
        ClearSelection();
    SetViewStyle(remembered);
}

QStringList TAlbumList::SelectedPaths() const {
    std::set<int> rows;
    // There is one index per selected cell (a report row of four columns gives four); the set
    // collapses them into ascending rows, so paths come in model order.
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QStringList paths;
    for (int row : rows)
        paths.push_back(model_->Item(row).Path);
    return paths;
}

QString TAlbumList::FirstSelectedPath() const {
    const QStringList paths = SelectedPaths();
    return paths.isEmpty() ? QString() : paths.front();
}

int TAlbumList::SelectedCount() const {
    // The count is of distinct selected rows, not of selected cells.
    return int(SelectedPaths().size());
}

// --- commands of the context menu ---

void TAlbumList::RenameCurrent() {
    QAbstractItemView* view = CurrentView();
    QModelIndex index = view->currentIndex();
    // If the current item is not selected, the first selected row is renamed instead; with no
    // selection nothing happens.
    if (!index.isValid() || !list_->selectionModel()->isSelected(index)) {
        const QString first = FirstSelectedPath();
        if (first.isEmpty()) return;
        index = model_->index(model_->RowOf(first), 0);
    }
    // Editing always opens on the name column, whichever column is current.
    view->edit(index.siblingAtColumn(TAlbumModel::ColName));
}

void TAlbumList::TrashSelected() {
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return;
    // Declining the question leaves every file in place.
    if (!Ask(TrashQuestion(paths))) return;
    const QStringList failures = MoveFilesToTrash(paths);
    // The folder is re-read and filesChanged is emitted even when some moves failed; the failures
    // are reported afterwards.
    model_->Refresh();
    emit filesChanged();
    if (!failures.isEmpty())
        Tell(QStringLiteral("Could not move to the trash:\n") + failures.join(QLatin1Char('\n')));
}

void TAlbumList::ShowProperties() {
    const QString path = FirstSelectedPath();
    if (path.isEmpty()) return;
    const int row = model_->RowOf(path);
    const QSize box = ThumbnailSize();
    const TAlbumThumbnails::TPicture picture =
        thumbnails_->Lookup(model_->KeyOf(row, box.width(), box.height()));
    // Dimensions are passed only for a ready thumbnail; otherwise an invalid QSize goes to the
    // dialog.
    const QSize dimensions = picture.State == TAlbumThumbnails::TState::Ready
                                 ? QSize(picture.SourceWidth, picture.SourceHeight)
                                 : QSize();
    TFilePropertiesDialog dialog(path, model_->Item(row).TypeName, dimensions, this);
    dialog.exec();
}

void TAlbumList::ShowMenu(QAbstractItemView* view, const QPoint& pos) {
    menu_->popup(view->viewport()->mapToGlobal(pos));
}

void TAlbumList::ShowHeaderMenu(const QPoint& pos) {
    QMenu menu(this);
    // Columns start at ColSize, so any column before it is not offered for hiding.
    for (int column = TAlbumModel::ColSize; column < TAlbumModel::ColumnCount; ++column) {
        QAction* item =
            menu.addAction(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        item->setCheckable(true);
        item->setChecked(!report_->isColumnHidden(column));
        connect(item, &QAction::toggled, this,
                [this, column](bool shown) { report_->setColumnHidden(column, !shown); });
    }
    // exec blocks until the menu closes, keeping the local menu and its actions alive while they
    // are toggled.
    menu.exec(report_->header()->mapToGlobal(pos));
}

bool TAlbumList::eventFilter(QObject* watched, QEvent* event) {
    const bool viewport = watched == list_->viewport() || watched == report_->viewport();
    if (viewport && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, [this] { emit clicked(); }); // after the view selected
    if (watched == list_->viewport() && event->type() == QEvent::Resize) ScheduleThumbnails();
    // Only the views themselves are filtered for keys; viewport events fall through.
    if (!viewport && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* view = static_cast<QAbstractItemView*>(watched);
        if (view->hasFocus()) { // not while an editor has it
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                emit activated();
                return true;
            }
            // Only a plain Delete trashes; Delete with any modifier is passed on to the view.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                TrashSelected();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vz
