#pragma once

#include <QList>
#include <QPixmap>

#include <map>

class QPainter;

namespace vz {

// An ordered list of pictures of one size, addressed by index, optionally with the
// same pictures drawn at twice the resolution. On a screen scaled by a whole factor
// the pictures are drawn one device pixel per device pixel: from the double ones
// when the factor is even, else from the plain ones, enlarged by repeating pixels,
// never by blending them. Copies share the pictures.
class TToolbarImageList {
public:
    TToolbarImageList() = default;
    // Cuts `strip` into pictures of `width` from left to right (a rest narrower
    // than `width` is dropped).
    static TToolbarImageList FromStrip(const QPixmap& strip, int width);
    // The same, with `doubleStrip` the strip at twice the resolution; one of another
    // size is not used.
    static TToolbarImageList FromStrips(const QPixmap& strip, const QPixmap& doubleStrip,
                                        int width);

    int Count() const { return int(pictures_.size()); }
    // Appends a picture; the list then has no double pictures.
    void Add(const QPixmap& picture);
    // The picture at `index`; a null picture when the index is outside the list.
    QPixmap Picture(int index) const;
    // The picture at `index` for a screen of that device pixel ratio, carrying it: at
    // a whole ratio of 2 or more one made as the contract says, else the plain one.
    QPixmap Picture(int index, qreal ratio) const;
    // Draws the picture at `index` unscaled (in device pixels where the painter's
    // device is scaled) with its top-left corner at x, y; an index outside the list
    // draws nothing.
    void Draw(QPainter& painter, int x, int y, int index) const;

private:
    QList<QPixmap> pictures_;
    QList<QPixmap> doubles_;                       // empty, or one per picture
    mutable std::map<int, QList<QPixmap>> scaled_; // by whole ratio, made when first drawn
};

} // namespace vz
