/*
 * A list widget whose delegate paints every row as a fixed-height striped line of text. AddLine
 * either appends or inserts the line at its case-insensitive sorted position, depending on the
 * flag given at construction.
 */
#include "features/image_info/InfoList.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace vz {

namespace {

// Paints the striped background and the text, nothing else.
class TInfoLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selection takes precedence over the stripes. Row 1 gets the odd colour and row 0 the
        // even one.
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected          ? TInfoList::SelectedColor()
                            : index.row() % 2 ? TInfoList::OddColor()
                                              : TInfoList::EvenColor();
        painter->fillRect(option.rect, back);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        // The text is inset 2 pixels on each side and vertically centred.
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width comes from the base delegate; the height is always kItemHeight, which matches
        // setUniformItemSizes below.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TInfoList::kItemHeight};
    }
};

} // namespace

TInfoList::TInfoList(bool sorted, QWidget* parent) : QListWidget(parent), sorted_(sorted) {
    QFont lineFont(QStringLiteral("Verdana"));
    lineFont.setPixelSize(12);
    setFont(lineFont);
    setItemDelegate(new TInfoLineDelegate(this));
    setUniformItemSizes(true);
}

void TInfoList::AddLine(const QString& line) {
    // Unsorted lists append at the end.
    int row = count();
    if (sorted_) {
        // After every line that does not sort after the new one.
        row = 0;
        // New lines go after existing ones that compare equal. For example, adding "Banana" to
        // "Apple", "banana" compares equal to "banana" ignoring case, so it lands at row 2.
        while (row < count() && item(row)->text().compare(line, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    insertItem(row, line);
}

QStringList TInfoList::Lines() const {
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        lines << item(i)->text();
    return lines;
}

} // namespace vz
