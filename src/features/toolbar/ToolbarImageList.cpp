/*
 * Cuts pixmap strips into equal-width pictures and hands them out by index, sized for the screen
 * they are drawn on. For a whole device pixel ratio of 2 or more, the first request builds a
 * complete set for that ratio by repeating pixels and caches it in scaled_. The set is built from
 * the double pictures when the ratio is even, else from the plain ones. Add empties both the
 * double pictures and the cache, so every cached set stays one per picture.
 */
#include "features/toolbar/ToolbarImageList.h"

#include <QPainter>

#include <cmath>

namespace vz {

namespace {

QList<QPixmap> Cut(const QPixmap& strip, int width, int height) {
    QList<QPixmap> pictures;
    // A strip 100 wide cut at width 48 gives pictures at x 0 and 48; the last 4 columns are
    // dropped.
    for (int x = 0; x + width <= strip.width(); x += width)
        pictures.append(strip.copy(x, 0, width, height));
    return pictures;
}

// `picture` enlarged `factor` times by repeating each pixel, for a screen of `ratio`.
QPixmap Repeated(const QPixmap& picture, int factor, int ratio) {
    QPixmap enlarged =
        factor == 1 ? picture
                    : QPixmap::fromImage(picture.toImage().scaled(
                          picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    enlarged.setDevicePixelRatio(ratio);
    return enlarged;
}

} // namespace

TToolbarImageList TToolbarImageList::FromStrip(const QPixmap& strip, int width) {
    TToolbarImageList list;
    if (width > 0) list.pictures_ = Cut(strip, width, strip.height());
    return list;
}

TToolbarImageList TToolbarImageList::FromStrips(const QPixmap& strip, const QPixmap& doubleStrip,
                                                int width) {
    TToolbarImageList list = FromStrip(strip, width);
    // The double strip is used only at exactly twice the plain strip's size, and never when width
    // is 0 or less.
    if (width > 0 && doubleStrip.size() == strip.size() * 2) {
        list.doubles_ = Cut(doubleStrip, 2 * width, doubleStrip.height());
        // Doubles are kept only if there is one per plain picture: extras are trimmed, and if
        // there are fewer the double strip is dropped.
        list.doubles_.resize(std::min(list.doubles_.size(), list.pictures_.size()));
        if (list.doubles_.size() != list.pictures_.size()) list.doubles_.clear();
    }
    return list;
}

void TToolbarImageList::Add(const QPixmap& picture) {
    pictures_.append(picture);
    doubles_.clear();
    scaled_.clear();
}

QPixmap TToolbarImageList::Picture(int index) const {
    if (index < 0 || index >= Count()) return {};
    return pictures_.at(index);
}

QPixmap TToolbarImageList::Picture(int index, qreal ratio) const {
    if (index < 0 || index >= Count()) return {};
    const int whole = int(std::lround(ratio));
    // Fractional ratios get the plain picture: 1.5 rounds to 2, but 0.5 is far from 2, so no
    // scaled set is made.
    if (whole < 2 || std::fabs(ratio - whole) > 1e-6) return pictures_.at(index);
    QList<QPixmap>& scaled = scaled_[whole];
    if (scaled.isEmpty()) {
        // At ratio 4 with doubles, each double picture is repeated 2 times; at ratio 3, each plain
        // picture is repeated 3 times. Either way the result is 4 or 3 device pixels per pixel.
        const bool fromDoubles = !doubles_.isEmpty() && whole % 2 == 0;
        for (const QPixmap& picture : fromDoubles ? doubles_ : pictures_)
            scaled.append(Repeated(picture, fromDoubles ? whole / 2 : whole, whole));
    }
    return scaled.at(index);
}

void TToolbarImageList::Draw(QPainter& painter, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    // A painter with no device is drawn at ratio 1, which gives the plain picture.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    painter.drawPixmap(x, y, Picture(index, ratio));
}

} // namespace vz
