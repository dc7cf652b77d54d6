#pragma once

#include <QColor>
#include <QImage>

class QAbstractSpinBox;

namespace vz {

// Small pieces both effect dialogs share.

// The light red of an emptied number field (platform colour value 10526975).
QColor EmptyFieldColor();

// Marks a number field: light red while its text is empty, the window colour
// otherwise. True when the field is empty (its handler then changes nothing).
bool MarkEmptyField(QAbstractSpinBox* field);

// The gamma curve picture, 128 x 128: white, with a black line from (0, 127) through
// (i shr 1, 127 - GammaLevel(i, gamma) div 2) for i = 1..255.
QImage GammaCurve(double gamma);

} // namespace vz
