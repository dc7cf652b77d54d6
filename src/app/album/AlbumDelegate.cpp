/*
 * Paints album cells for a QListView in the thumbnail style and falls back to the base delegate
 * otherwise. Each paint looks up the row's thumbnail in TAlbumThumbnails by a key built from the
 * current box size. It draws either a framed copy, made once and kept in a size-bounded cache, or
 * the plain image with the file's icon as a fallback. The caption and detail lines are drawn below
 * the picture. CellSize and PictureRect share the same margins, so the grid size the list is given
 * matches where the picture is drawn. Changing the box or the background empties the framed cache.
 */
#include "app/album/AlbumDelegate.h"

#include "app/album/AlbumModel.h"
#include "imaging/files/ThumbnailFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

namespace vz {

namespace {

constexpr int kCellMargin = 4;
constexpr int kRaisedBorder = 2;
constexpr int kIconSize = 48;
// Budget of the framed cache in kilobytes (32 MB). Each entry costs its image size in kilobytes
// plus one.
constexpr qsizetype kFramedBudgetKb = 32 * 1024;
constexpr int kUnfocusedSelectionAlpha = 90;

// Alpha is dropped; only red, green and blue reach the frame.
TColor32 ToColor32(QColor c) {
    return Color32(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

} // namespace

TAlbumDelegate::TAlbumDelegate(TAlbumModel& model, TAlbumThumbnails& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), thumbnails_(thumbnails),
      background_(QColor::fromRgb(kAlbumBackground)), framed_(kFramedBudgetKb) {}

// Framed images were made for the old box, so all of them are dropped.
void TAlbumDelegate::SetBox(int width, int height) {
    boxWidth_ = width;
    boxHeight_ = height;
    framed_.clear();
}

// Every framed image carries the old background colour, so the cache is emptied.
void TAlbumDelegate::SetBackground(QColor color) {
    background_ = color;
    framed_.clear();
}

// Three margins are added across and down, plus one more below any text lines. With a 130x130 box
// and 16-pixel text: captions alone give 142x162, and captions with details (four lines) give
// 142x210.
QSize TAlbumDelegate::CellSize(const QFontMetrics& metrics) const {
    const int lines = (captions_ ? 1 : 0) + (details_ ? 3 : 0);
    return {boxWidth_ + 3 * kCellMargin,
            boxHeight_ + 3 * kCellMargin + lines * metrics.height() + (lines ? kCellMargin : 0)};
}

// The box is centred across the cell, one margin below its top, and the picture is centred in the
// box. For example, a 142-wide cell at x 0 with a 130 box puts the box at left 6, so a 100x80
// picture lands at (21, 29).
QRect TAlbumDelegate::PictureRect(const QRect& cell, QSize size) const {
    const QRect box(cell.left() + (cell.width() - boxWidth_) / 2, cell.top() + kCellMargin,
                    boxWidth_, boxHeight_);
    return QRect(box.left() + (box.width() - size.width()) / 2,
                 box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
}

// Only the thumbnail style has fixed cells; the other styles ask the base delegate.
QSize TAlbumDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (thumbnailMode_) return CellSize(option.fontMetrics);
    return QStyledItemDelegate::sizeHint(option, index);
}

// A held copy is reused only if its key still matches the picture's, so a changed thumbnail for
// the same path is framed anew. The image is copied out before insert, because QCache deletes an
// object at once when its cost exceeds the budget. An image of 67,600 bytes costs 1 + 66 = 67.
QImage TAlbumDelegate::Framed(const TAlbumThumbnails::TPicture& picture) const {
    if (const TFramed* held = framed_.object(picture.Key.Path);
        held && SameKey(held->Key, picture.Key))
        return held->Image;
    auto* made =
        new TFramed{picture.Key, ToImage(FramedThumbnail(picture.Bitmap, ToColor32(background_)))};
    const QImage image = made->Image;
    framed_.insert(picture.Key.Path, made, 1 + qsizetype(image.sizeInBytes()) / 1024);
    return image;
}

QStringList TAlbumDelegate::DetailLines(int row, const TAlbumThumbnails::TPicture& picture) const {
    const TAlbumItem& item = model_.Item(row);
    QStringList lines;
    // Dimensions appear only for a ready thumbnail that reported a positive source width.
    if (picture.State == TAlbumThumbnails::TState::Ready && picture.SourceWidth > 0)
        lines << QStringLiteral("%1 x %2").arg(picture.SourceWidth).arg(picture.SourceHeight);
    lines << SizeText(item.Size);
    // Modified is read as milliseconds since the epoch and shown in the locale's short format.
    lines << QLocale().toString(QDateTime::fromMSecsSinceEpoch(item.Modified),
                                QLocale::ShortFormat);
    return lines;
}

void TAlbumDelegate::PaintThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = widget && widget->hasFocus();

    // The selection fills the cell behind the picture and the text; it is paler
    // while the list does not have the focus.
    if (selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        if (!focused) highlight.setAlpha(kUnfocusedSelectionAlpha);
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), highlight);
    }

    const int row = index.row();
    // The key is built with the current box size, the same one RequestThumbnails uses.
    const TAlbumThumbnails::TPicture picture =
        thumbnails_.Lookup(model_.KeyOf(row, boxWidth_, boxHeight_));
    if (picture.State == TAlbumThumbnails::TState::Ready) {
        // The framed copy is used only with details off and outside the focused selection.
        // Otherwise the plain image is drawn over a rectangle filled with the background colour.
        const bool framed = !details_ && !(selected && focused);
        const QImage image = framed ? Framed(picture) : picture.Image;
        const QRect target = PictureRect(option.rect, image.size());
        if (!framed) painter->fillRect(target, background_);
        painter->drawImage(target.topLeft(), image);
        // The raised border sits two pixels outside the picture on every side.
        if (details_)
            qDrawShadePanel(
                painter,
                target.adjusted(-kRaisedBorder, -kRaisedBorder, kRaisedBorder, kRaisedBorder),
                option.palette, false, kRaisedBorder);
    } else {
        // Not made yet, or failed: the file's icon stands in.
        const QRect target = PictureRect(option.rect, QSize(kIconSize, kIconSize));
        model_.IconOf(row).paint(painter, target);
    }

    // Text begins one margin below the box, which itself starts one margin below the cell's top.
    int y = option.rect.top() + 2 * kCellMargin + boxHeight_;
    const QFontMetrics& metrics = option.fontMetrics;
    const QRect textArea(option.rect.left() + kCellMargin, y, option.rect.width() - 2 * kCellMargin,
                         metrics.height());
    // The pen change is kept between save and restore, so the focus frame and later cells are
    // unaffected.
    painter->save();
    // Light text only on the full highlight of an active, focused list.
    const bool fullHighlight = selected && focused && (option.state & QStyle::State_Active);
    painter->setPen(
        option.palette.color(fullHighlight ? QPalette::HighlightedText : QPalette::Text));
    QStringList lines;
    if (captions_) lines << model_.Item(row).Name;
    if (details_) lines << DetailLines(row, picture);
    // Each line is elided in the middle to the cell width less two margins, keeping both ends of a
    // long name.
    for (const QString& line : lines) {
        painter->drawText(QRect(textArea.left(), y, textArea.width(), metrics.height()),
                          Qt::AlignHCenter | Qt::AlignVCenter,
                          metrics.elidedText(line, Qt::ElideMiddle, textArea.width()));
        y += metrics.height();
    }
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part (state, palette, rect, direction) is copied into the focus
        // option.
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

void TAlbumDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // The thumbnail style takes over painting entirely; other styles keep the base look.
    if (thumbnailMode_)
        PaintThumbnail(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

bool TAlbumDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Null events, events other than tooltips and invalid indexes go to the base delegate.
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int row = index.row();
    const TAlbumItem& item = model_.Item(row);
    const TAlbumThumbnails::TPicture picture =
        thumbnails_.Lookup(model_.KeyOf(row, boxWidth_, boxHeight_));
    QStringList lines{item.Name, QStringLiteral("Type: ") + item.TypeName};
    // Dimensions are shown only when a ready thumbnail knows them; name, type, size and date are
    // always shown.
    if (picture.State == TAlbumThumbnails::TState::Ready && picture.SourceWidth > 0)
        lines << QStringLiteral("Dimensions: %1 x %2")
                     .arg(picture.SourceWidth)
                     .arg(picture.SourceHeight);
    lines << QStringLiteral("Size: ") + SizeText(item.Size);
    lines << QStringLiteral("Date Modified: ") +
                 QLocale().toString(QDateTime::fromMSecsSinceEpoch(item.Modified),
                                    QLocale::ShortFormat);
    QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')), view);
    // Returning true marks the tooltip as handled.
    return true;
}

} // namespace vz
