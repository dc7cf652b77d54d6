#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/files/FormatKinds.h"
#include "imaging/files/SaveOptions.h"

namespace vz {

// The save options dialog's before/after preview: a small window of the picture
// over white, and what that window looks like once written with the chosen
// options and read back.

constexpr int kPreviewWidth = 205;
constexpr int kPreviewHeight = 161;

// A white window of the given size with `picture` blended over it (alpha over
// white) and its top-left corner at (x, y); parts outside the window are cut off.
TBitmap32 PreviewWindow(const TBitmap32& picture, int x, int y, int width = kPreviewWidth,
                        int height = kPreviewHeight);

// The window encoded into memory by the option writer of write kind Ada or Jpeg and
// decoded back; an empty bitmap for the kinds without a preview (Jpeg2000 and
// Tiff). The options' Preview flag is set here. Writer errors reach the
// caller as EImageError.
TBitmap32 PreviewRoundTrip(const TBitmap32& window, TWriteKind writeKind, TSaveOptions options);

} // namespace vz
