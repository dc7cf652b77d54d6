#pragma once

#include "app/album/AlbumThumbnails.h"

#include <QCache>
#include <QStyledItemDelegate>

namespace vz {

class TAlbumModel;

// Paints the album's items. In the thumbnail style each cell holds the thumbnail
// box with the picture centred in it (the file's icon while the thumbnail is not
// made or when it failed), the name below it when captions are on and the detail
// lines (dimensions, size, date) when details are on. With details off the picture
// gets the framed border, unless it is selected in the focused list; with details
// on it gets a raised border. Other styles paint as a plain item view does. Hints
// name the file's type, dimensions, size and date.
class TAlbumDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TAlbumDelegate(TAlbumModel& model, TAlbumThumbnails& thumbnails, QObject* parent = nullptr);

    void SetThumbnailMode(bool on) { thumbnailMode_ = on; }
    void SetBox(int width, int height);
    void SetCaptions(bool on) { captions_ = on; }
    void SetDetails(bool on) { details_ = on; }
    void SetBackground(QColor color);
    bool Captions() const { return captions_; }
    bool Details() const { return details_; }
    int BoxWidth() const { return boxWidth_; }
    int BoxHeight() const { return boxHeight_; }

    // The grid cell of the thumbnail style for the current box, captions and details.
    QSize CellSize(const QFontMetrics& metrics) const;
    // Where the picture of a thumbnail of `size` goes in the cell `cell`.
    QRect PictureRect(const QRect& cell, QSize size) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void PaintThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    QImage Framed(const TAlbumThumbnails::TPicture& picture) const;
    QStringList DetailLines(int row, const TAlbumThumbnails::TPicture& picture) const;

    TAlbumModel& model_;
    TAlbumThumbnails& thumbnails_;
    bool thumbnailMode_ = true;
    bool captions_ = true;
    bool details_ = false;
    int boxWidth_ = 130;
    int boxHeight_ = 130;
    QColor background_;
    struct TFramed {
        TThumbnailKey Key;
        QImage Image;
    };
    mutable QCache<QString, TFramed> framed_;
};

} // namespace vz
