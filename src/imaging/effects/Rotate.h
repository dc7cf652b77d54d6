#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// Quarter and half turns and mirrors, exact pixel moves.
void Rotate90(TBitmap32& bitmap);  // clockwise: (x, y) -> (H - 1 - y, x)
void Rotate180(TBitmap32& bitmap); // (x, y) -> (W - 1 - x, H - 1 - y)
void Rotate270(TBitmap32& bitmap); // anticlockwise: (x, y) -> (y, W - 1 - x)
void FlipHorizontal(TBitmap32& bitmap);
void FlipVertical(TBitmap32& bitmap);

// The scale that makes a W x H picture turned by `angle` degrees fit in W x H:
// min(W / (|(W-1) cos| + |(H-1) sin|), H / (|(W-1) sin| + |(H-1) cos|)) in single
// precision; a term with a zero denominator sets no limit, both zero give 1.
float FreeRotateScale(int width, int height, float angle);

// Turns the picture by `angle` degrees about its centre (positive turns it
// anticlockwise on screen), shrunk by FreeRotateScale so all of it stays in the
// unchanged W x H frame. Each pixel whose inverse-mapped position lies inside the
// source rectangle (0,0)-(W,H) takes a bilinear sample (edge pixels repeated
// beyond the last row and column) composited over `background` by the sample's
// alpha; the other pixels are `background`.
void FreeRotate(TBitmap32& bitmap, TColor32 background, float angle);

// The Rotate page's "Degrees" group, in its order.
enum class TRotateKind { Free, Rotate90, Rotate180, Rotate270, FlipHorizontal, FlipVertical };

struct TRotateSettings {
    TRotateKind Kind = TRotateKind::Free;
    double Angle = 0;        // AngleSpin, degrees
    bool Right = true;       // "Direction": Right turns clockwise
    bool Transparent = true; // background transparent white, else Colour made opaque
    TColor32 Colour = 0xFFFFFFFF;
};

// The Rotate page's effect: runs the chosen item.
void RotateImage(TBitmap32& bitmap, const TRotateSettings& settings);

} // namespace vz
