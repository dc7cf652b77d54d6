#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// Integer hue 0..359 degrees (360 is read as 0), saturation and value 0..255.
struct THSVInt {
    int H = 0;
    int S = 0;
    int V = 0;
};

// Integer HSV conversions with divisions truncating toward zero.
THSVInt ColorToHSVInt(TColor32 colour);
// Alpha of the result is 0; callers put the pixel's own alpha in.
TColor32 HSVIntToColor(const THSVInt& hsv);

// Noise removal in the integer HSV model: each pixel is paired with the one below
// it (on the last row with itself); its components move halfway towards those of
// the previous pixel (carried across rows) when closer than `threshold`, and the
// saturation and value of the lower pixel move halfway towards the result. In
// place, in row order; alpha kept. Every pixel passes through the HSV round trip.
void RemoveNoise(TBitmap32& bitmap, int threshold);

} // namespace vz
