#include "features/toolbar/ToolbarImageList.h"

#include <QPainter>

namespace vz {

TToolbarImageList TToolbarImageList::FromStrip(const QPixmap& strip, int width) {
    TToolbarImageList list;
    if (width <= 0) return list;
    for (int x = 0; x + width <= strip.width(); x += width)
        list.Add(strip.copy(x, 0, width, strip.height()));
    return list;
}

QPixmap TToolbarImageList::Picture(int index) const {
    if (index < 0 || index >= Count()) return {};
    return pictures_.at(index);
}

void TToolbarImageList::Draw(QPainter& painter, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    painter.drawPixmap(x, y, pictures_.at(index));
}

} // namespace vz
