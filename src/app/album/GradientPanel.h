#pragma once

#include <QWidget>

namespace vz {

// A panel painted with a linear gradient from one colour to another, left to right
// or top to bottom, optionally carrying a caption.
class TGradientPanel : public QWidget {
    Q_OBJECT
public:
    TGradientPanel(QColor from, QColor to, Qt::Orientation direction, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor from_, to_;
    Qt::Orientation direction_;
    QString caption_;
};

} // namespace vz
