/*
 * Draws a single-selection, read-only list with striped lines of fixed height, and reports both
 * clicks and keyboard moves through the one LineClicked signal. A private delegate paints every
 * line in full, picking the stripe or the selection colour from the row and the view state, and
 * fixes each line's height. The list box installs that delegate and sets its base colour, then
 * offers line-level calls for setting, reading and selecting lines by index.
 */
#include "features/lists/StripedListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vz {

namespace {

// Paints each line itself, so the stripes and the selection colour are the list's own
// whatever the style.
class TStripedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The selection colour replaces the stripe, and the pen switches to the button-text colour
        // for the selected line only.
        const bool selected = option.state & QStyle::State_Selected;
        // Row parity picks the stripe: rows 0, 2, 4 get EvenColor, rows 1, 3, 5 get OddColor.
        QColor background =
            index.row() % 2 ? TStripedListBox::OddColor() : TStripedListBox::EvenColor();
        if (selected) background = TStripedListBox::SelectedColor();
        painter->fillRect(option.rect, background);
        painter->setPen(selected ? option.palette.color(QPalette::ButtonText)
                                 : option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        // Two pixels of inset on each side; text too wide for what is left is cut at the right
        // with an ellipsis, and only one line is drawn.
        const QRect text = option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is fixed; the width still comes from the base delegate.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TStripedListBox::kItemHeight};
    }
};

} // namespace

TStripedListBox::TStripedListBox(QWidget* parent) : QListWidget(parent) {
    // The delegate is parented to the list box, so it is deleted with it.
    setItemDelegate(new TStripedDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse clicks and key moves (see keyPressEvent) reach listeners through the same signal;
    // clicking the line that is already selected emits again.
    connect(this, &QListWidget::itemClicked, this, &TStripedListBox::LineClicked);
    QPalette colours = palette();
    // The area below the last line gets the even-line colour, so the empty part matches the white
    // lines.
    colours.setColor(QPalette::Base, EvenColor());
    setPalette(colours);
}

void TStripedListBox::SetLines(const QStringList& lines) {
    // clear() also drops the selection and the current row, which is why no line is selected
    // afterwards.
    clear();
    addItems(lines);
}

QStringList TStripedListBox::Lines() const {
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        lines << item(i)->text();
    return lines;
}

void TStripedListBox::SelectLine(int index) {
    // For example, SelectLine(3) on three lines or SelectLine(-1) leaves no line current and none
    // selected.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TStripedListBox::keyPressEvent(QKeyEvent* event) {
    // The row is compared before and after the base handling, so only a real move emits: Down on
    // the last line, or a key the list ignores, emits nothing.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before) emit LineClicked();
}

int TStripedListBox::SelectedLine() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    // Single selection mode allows at most one selected item, so the first selected item is the
    // only one.
    return selected.isEmpty() ? -1 : row(selected.front());
}

} // namespace vz
