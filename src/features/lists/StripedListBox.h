#pragma once

#include <QListWidget>

namespace vz {

// The list box of the list dialogs: one line of text per entry, 16 pixels high,
// every second line (odd index) light blue, the others white, the selected line
// grey-blue with its text in the button-text colour.
class TStripedListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;
    static QColor OddColor() { return {228, 235, 252}; }
    static QColor EvenColor() { return Qt::white; }
    static QColor SelectedColor() { return {184, 194, 220}; }

    explicit TStripedListBox(QWidget* parent = nullptr);

    // Replaces the lines; no line is selected afterwards.
    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    // Selects line `index` (none when out of range).
    void SelectLine(int index);
    // The selected line's index, -1 when none.
    int SelectedLine() const;

signals:
    // A line was clicked, or another line was chosen with the keys.
    void LineClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vz
