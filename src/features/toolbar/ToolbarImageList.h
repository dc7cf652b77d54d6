#pragma once

#include <QList>
#include <QPixmap>

class QPainter;

namespace vz {

// An ordered list of pictures of one size, addressed by index. Copies share the
// pictures.
class TToolbarImageList {
public:
    TToolbarImageList() = default;
    // Cuts `strip` into pictures of `width` from left to right (a rest narrower
    // than `width` is dropped).
    static TToolbarImageList FromStrip(const QPixmap& strip, int width);

    int Count() const { return int(pictures_.size()); }
    void Add(const QPixmap& picture) { pictures_.append(picture); }
    // The picture at `index`; a null picture when the index is outside the list.
    QPixmap Picture(int index) const;
    // Draws the picture at `index` unscaled with its top-left corner at x, y; an
    // index outside the list draws nothing.
    void Draw(QPainter& painter, int x, int y, int index) const;

private:
    QList<QPixmap> pictures_;
};

} // namespace vz
