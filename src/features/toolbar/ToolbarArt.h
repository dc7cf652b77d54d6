#pragma once

#include <QImage>

namespace vz {

// The toolbar's artwork, drawn with vector strokes: one glyph per button in a
// common style (dark outlines of one width, rounded joins, a small palette), each in
// three looks. The pictures are 48 x 47 with a transparent background, drawn at
// `scale` device pixels per pixel (sharp art for scaled desktops; the images carry
// that device pixel ratio).
enum class TButtonLook { Pressed, Hovered, Normal };

inline constexpr int kToolbarPictureWidth = 48;
inline constexpr int kToolbarPictureHeight = 47;
inline constexpr int kToolbarArtButtons = 17;

// Button `button` (0..16, in the order of the toolbar's button table) in `look`.
QImage ToolbarPicture(int button, TButtonLook look, int scale = 1);

// All pictures side by side: button k's pressed, hovered and normal looks at
// positions 3k, 3k + 1 and 3k + 2.
QImage ToolbarStrip(int scale = 1);

// The small bitmap the toolbar's background repeats.
QImage ToolbarTile(int scale = 1);

} // namespace vz
