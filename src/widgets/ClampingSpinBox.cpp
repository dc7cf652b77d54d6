/*
 * The live value and the end-of-edit correction both go through ValueOf, so the text the box ends
 * with matches what Value() reported while typing.
 */
#include "widgets/ClampingSpinBox.h"

#include <algorithm>

namespace vz {

TClampingSpinBox::TClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TClampingSpinBox::Value() const {
    return ValueOf(cleanText());
}

int TClampingSpinBox::ValueOf(const QString& text) const {
    bool ok = false;
    // Read as 64 bits, so a number past int range such as 99999999999 still clamps to the maximum
    // instead of failing.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    // Empty text or text that is not a number, such as a lone minus sign, counts as the minimum.
    if (!ok) return minimum();
    return int(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void TClampingSpinBox::fixup(QString& input) const {
    QString number = input;
    if (number.startsWith(prefix())) number.remove(0, prefix().size());
    if (number.endsWith(suffix())) number.chop(suffix().size());
    input = prefix() + textFromValue(ValueOf(number)) + suffix();
}

} // namespace vz
