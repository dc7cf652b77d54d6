#pragma once

#include <QListWidget>

namespace vz {

// A list of the information dialog: one text line per entry, 16 pixels high, in
// Verdana 12 pixels; lines of odd index light blue-grey, the others white, the
// selected line grey-blue. Either in insertion order or sorted alphabetically
// (ignoring case), also for lines added later.
class TInfoList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;
    static QColor OddColor() { return {227, 233, 240}; }
    static QColor EvenColor() { return Qt::white; }
    static QColor SelectedColor() { return {184, 194, 220}; }

    explicit TInfoList(bool sorted, QWidget* parent = nullptr);

    void AddLine(const QString& line);
    QStringList Lines() const;

private:
    bool sorted_;
};

} // namespace vz
