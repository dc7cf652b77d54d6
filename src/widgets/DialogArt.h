#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// Pictures the effect dialogs show beside their controls.

// The tint page's colour disc, size x size: the hue follows the angle about the
// centre (red at the top, yellow and green to the left, cyan at the bottom, blue
// and magenta to the right), the colours are strongest at the centre and fade to
// white towards the rim, a one-pixel gray edge closes it, and the outside is
// transparent. Sizes below 1 give an empty bitmap.
TBitmap32 ColorDisc(int size);

// A width x 1 strip of the full hue circle at full saturation: pixel x has the hue
// 360 * x / width degrees (red, yellow, green, cyan, blue, magenta, back towards red).
TBitmap32 HueStrip(int width);

} // namespace vz
