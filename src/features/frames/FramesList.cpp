/*
 * Fills an icon-mode list with one item per frame file of a folder, keeping each file's full path
 * in Qt::UserRole. Refresh clears and rebuilds the items with transparent placeholder icons and
 * basic hints, then starts one background thumbnail job per item. A generation counter, bumped on
 * each Refresh, lets finished jobs from an earlier listing be discarded. pending_ counts jobs not
 * yet finished. Results come back on the GUI thread through QFutureWatcher::finished and are
 * matched to items by path. Selection and trashing work on those stored paths.
 */
#include "features/frames/FramesList.h"

#include "features/frames/FrameFiles.h"
#include "imaging/core/ImageError.h"
#include "imaging/files/Thumbnail.h"
#include "platform/Trash.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vz {

namespace {

constexpr int kCell = 8; // checkerboard square

// What a worker makes of one frame file.
struct TFrameThumbnail {
    QImage Image; // kThumbnailSize square, the frame centred over a checkerboard
    int Width = 0, Height = 0;
    QString Error;
};

// Each square's shade follows the parity of (x + y) / kCell. For x=8, y=0 this gives 1 (the darker
// grey); for x=8, y=8 it gives 2 (the lighter). Squares on the right and bottom edges are clipped
// to the image.
QImage Checkerboard(int width, int height) {
    QImage board(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&board);
    for (int y = 0; y < height; y += kCell)
        for (int x = 0; x < width; x += kCell)
            painter.fillRect(x, y, kCell, kCell,
                             ((x + y) / kCell) % 2 ? QColor(112, 112, 112) : QColor(150, 150, 150));
    return board;
}

// Runs on a worker thread and always returns a transparent 130 x 130 image. Any std::exception
// becomes Error text, so nothing is thrown across threads.
TFrameThumbnail MakeFrameThumbnail(const QString& path) {
    constexpr int box = TFramesList::kThumbnailSize;
    TFrameThumbnail result;
    result.Image = QImage(box, box, QImage::Format_ARGB32_Premultiplied);
    result.Image.fill(Qt::transparent);
    try {
        const TThumbnail thumbnail = MakeThumbnail(path.toStdString(), box, box);
        result.Width = thumbnail.SourceWidth;
        result.Height = thumbnail.SourceHeight;
        const TBitmap32& bitmap = thumbnail.Bitmap;
        // An empty bitmap yields a transparent thumbnail with no Error text; the source size may
        // still be filled in.
        if (bitmap.Empty()) return result;
        // This QImage wraps the bitmap's bytes without copying, with a stride of four bytes per
        // pixel. It is drawn while `thumbnail` is still alive.
        const QImage frame(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
                           bitmap.Height(), bitmap.Width() * 4, QImage::Format_ARGB32);
        // Integer centring: a 130 x 65 bitmap lands at (0, 32).
        const QPoint at((box - bitmap.Width()) / 2, (box - bitmap.Height()) / 2);
        QPainter painter(&result.Image);
        // The checkerboard covers only the frame's own rectangle, so the margins of a non-square
        // frame stay transparent.
        painter.drawImage(at, Checkerboard(bitmap.Width(), bitmap.Height()));
        painter.drawImage(at, frame);
    } catch (const std::exception& error) {
        result.Error = QString::fromStdString(error.what());
    }
    return result;
}

// With a null thumbnail (before its job has finished) the hint has neither a dimensions line nor
// an error line. File size and date use the current locale.
QString Hint(const QString& path, const TFrameThumbnail* thumbnail) {
    const QFileInfo info(path);
    const QLocale locale;
    QString hint = info.fileName() + QStringLiteral("\nTrevosk Advanced Image");
    if (thumbnail && thumbnail->Error.isEmpty())
        hint +=
            QStringLiteral("\nDimensions: %1 x %2").arg(thumbnail->Width).arg(thumbnail->Height);
    else if (thumbnail)
        hint += QStringLiteral("\nUnreadable: ") + thumbnail->Error;
    hint += QStringLiteral("\nSize: ") + locale.formattedDataSize(info.size());
    hint +=
        QStringLiteral("\nModified: ") + locale.toString(info.lastModified(), QLocale::ShortFormat);
    return hint;
}

} // namespace

TFramesList::TFramesList(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setIconSize({kThumbnailSize, kThumbnailSize});
    // Each cell is 146 pixels wide and 138 pixels plus two text lines high, leaving room for
    // wrapped file names.
    setGridSize({kThumbnailSize + 16, kThumbnailSize + 8 + 2 * fontMetrics().height()});
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The defaults are message boxes. Both callbacks are public members and can be replaced.
    Ask = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Frames"), question) == QMessageBox::Yes;
    };
    Tell = [this](const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Frames"), message);
    };
}

void TFramesList::SetFolder(const QString& folder) {
    folder_ = folder;
    Refresh();
}

void TFramesList::Refresh() {
    // The selection is captured before clear(), because clearing empties it.
    const QString current = SelectedPath();
    // Jobs started for the old listing now carry a stale generation and are ignored when they
    // finish.
    ++generation_;
    {
        // Reading the folder again is not a choice of the user.
        const QSignalBlocker blocker(this);
        clear();
        QPixmap empty(kThumbnailSize, kThumbnailSize);
        empty.fill(Qt::transparent);
        for (const QString& path : FrameFilesIn(folder_)) {
            auto* item = new QListWidgetItem(QIcon(empty), QFileInfo(path).fileName(), this);
            item->setData(Qt::UserRole, path);
            item->setToolTip(Hint(path, nullptr));
            RequestThumbnail(item);
        }
        // A file that has gone from the folder is simply not reselected, leaving no selection.
        if (!current.isEmpty()) Select(current);
    }
    // The signal blocker has already been released at the closing brace, so this repaint happens
    // with signals active again.
    viewport()->update();
}

void TFramesList::RequestThumbnail(QListWidgetItem* item) {
    const QString path = item->data(Qt::UserRole).toString();
    const int generation = generation_;
    auto* watcher = new QFutureWatcher<TFrameThumbnail>(this);
    // pending_ is decremented for every finished job, including discarded ones. ThumbnailsPending
    // therefore stays true until the jobs of all listings have finished.
    ++pending_;
    connect(watcher, &QFutureWatcher<TFrameThumbnail>::finished, this,
            [this, watcher, path, generation] {
                --pending_;
                // The watcher is deleted later, because this lambda runs inside the watcher's own
                // signal.
                watcher->deleteLater();
                if (generation != generation_) return; // the list was read again meanwhile
                // The item is looked up again by path rather than kept as a pointer, so an item
                // removed meanwhile is never touched.
                QListWidgetItem* target = ItemOf(path);
                if (!target) return;
                const TFrameThumbnail thumbnail = watcher->result();
                target->setIcon(QIcon(QPixmap::fromImage(thumbnail.Image)));
                target->setToolTip(Hint(path, &thumbnail));
                emit thumbnailReady(path);
            });
    // The job holds only the path, so it may outlive the list.
    watcher->setFuture(QtConcurrent::run(MakeFrameThumbnail, path));
}

// A linear search that returns the first item with that path, or null.
QListWidgetItem* TFramesList::ItemOf(const QString& path) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole).toString() == path) return item(i);
    return nullptr;
}

QStringList TFramesList::Paths() const {
    QStringList paths;
    for (int i = 0; i < count(); ++i)
        paths << item(i)->data(Qt::UserRole).toString();
    return paths;
}

// Paths come back in row order, not in the order they were selected.
QStringList TFramesList::SelectedPaths() const {
    QStringList paths;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) paths << item(i)->data(Qt::UserRole).toString();
    return paths;
}

QString TFramesList::SelectedPath() const {
    const QListWidgetItem* current = currentItem();
    return current && current->isSelected() ? current->data(Qt::UserRole).toString() : QString();
}

bool TFramesList::Select(const QString& path) {
    QListWidgetItem* target = ItemOf(path);
    if (!target) return false;
    // ClearAndSelect drops every other selected item, so exactly one remains selected.
    setCurrentItem(target, QItemSelectionModel::ClearAndSelect);
    scrollToItem(target);
    return true;
}

// An empty selection or a declined question changes nothing. Refresh runs even when some moves
// failed, so the list matches the folder before the failures are told, one path per line.
void TFramesList::TrashSelected() {
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return;
    if (!Ask(TrashQuestion(paths))) return;
    const QStringList failures = MoveFilesToTrash(paths);
    Refresh();
    if (!failures.isEmpty())
        Tell(QStringLiteral("Could not move to the trash:\n") + failures.join(u'\n'));
}

} // namespace vz
