#pragma once

// Pictures for the frame tests of the operation and of the dialog.

#include "imaging/core/Bitmap32.h"

namespace vz::test {

// A w x h frame: a border `border` pixels wide in `colour` around a fully transparent
// centre (whose colour is the border's, as the shipped frames have it).
inline TBitmap32 BorderFrame(int w, int h, int border, TColor32 colour) {
    TBitmap32 frame(w, h, WithAlpha(colour, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < border || y < border || x >= w - border || y >= h - border)
                frame.SetPixel(x, y, colour);
    return frame;
}

// An opaque picture whose every pixel differs from its neighbours, so any change shows.
inline TBitmap32 Numbered(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x & 255, y & 255, (x * 7 + y * 3) & 255));
    return b;
}

} // namespace vz::test
