#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

namespace vz {

// The EXIF orientation of a picture: how its stored rows must be turned and
// mirrored to stand upright. 1 is upright already; 2 mirrored left to right; 3 turned
// half round; 4 mirrored top to bottom; 5 mirrored along the main diagonal; 6 needs a
// quarter turn clockwise; 7 mirrored along the other diagonal; 8 needs a quarter turn
// anticlockwise. Any other value is treated as 1.
bool IsValidOrientation(int orientation);
// True for the orientations that exchange width and height (5 to 8).
bool OrientationSwapsSides(int orientation);

// Turns the stored pixels upright; exact pixel moves, alpha kept.
void OrientBitmap(TBitmap32& bitmap, int orientation);
// The same for a 24- or 32-bit picture; other formats raise EImageError.
void OrientPicture(TPicture& picture, int orientation);

// Turns a picture upright while it is decoded, band by band, so a turned photo costs
// no second pass over its pixels: the target gets the upright size at construction
// and every stored row must be placed once.
class TUprightPlacer {
public:
    TUprightPlacer(int storedWidth, int storedHeight, int orientation, TBitmap32& target);
    // Stored rows [first, first + count), `count` rows of the stored width one after another.
    void Place(const TColor32* rows, int first, int count);
    // The band a turn places best: one cache line of upright pixels per stored column.
    static constexpr int kLine = 16;

private:
    void PlaceFullLines(const TColor32* rows, int x0);

    int width_, height_;
    bool transpose_, mirrorX_, mirrorY_;
    TBitmap32& target_;
};

} // namespace vz
