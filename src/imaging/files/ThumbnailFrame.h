#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The album list's background colour, light steel blue.
inline constexpr TColor32 kAlbumBackground = Color32(195, 206, 225);

// The cream outline of a framed thumbnail.
inline constexpr TColor32 kThumbnailCream = Color32(255, 251, 240);

// Smallest cell the framed border fits in (the picture keeps at least one pixel).
inline constexpr int kMinFramedCell = 10;

// The album's framed border around a thumbnail, used while detail lines are off.
// The cell has the thumbnail's size (at least kMinFramedCell on each side). With
// (R, G, B) the background and r6 = R div 6 (likewise g6, b6), these rectangles
// (right and bottom exclusive) are filled with the background and outlined one
// pixel wide, in order: (0, 0, CW, CH) in the background; (2, 2, CW-3, CH-3) in the
// tones times 6; (3, 3, CW-4, CH-4) times 5.5; (4, 4, CW-5, CH-5) times 5;
// (5, 5, CW-6, CH-6) times 4.5; (6, 6, CW-7, CH-7) times 4.1 (products rounded
// half-to-even); (0, 0, CW-8, CH-8) in cream. Last, the thumbnail stretched to
// (CW-9) x (CH-9) is drawn at (1, 1), blended by its alpha. The result is opaque.
TBitmap32 FramedThumbnail(const TBitmap32& thumbnail, TColor32 background);

} // namespace vz
