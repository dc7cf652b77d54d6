#pragma once

#include <QSpinBox>

namespace vz {

// A whole-number box for a value that a bar beside it follows while the user types.
// Value() is what the text stands for at any moment: the number clamped into the
// range, the minimum while the text is empty or no number. When the edit ends (Enter,
// focus leaving) text outside the range becomes that same value, where a plain spin
// box would go back to its previous value, so the box always ends up showing the
// value its bar holds and the dialog saves.
class TClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TClampingSpinBox(QWidget* parent = nullptr);

    int Value() const;
    // The value `text` (without prefix or suffix) stands for in the box's range.
    int ValueOf(const QString& text) const;

protected:
    void fixup(QString& input) const override;
};

} // namespace vz
