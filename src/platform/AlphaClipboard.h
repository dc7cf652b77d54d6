#pragma once

#include "imaging/core/Bitmap32.h"

#include <QString>

class QClipboard;

namespace vz {

// The clipboard with alpha: a picture goes to the clipboard as the platform image
// (colours, and alpha for the programs that read it) and, beside it, the private
// item "G32 Bitmap32 Alpha Channel" with the exact alpha bytes (AlphaChannelBlock.h),
// which any program naming the same format can exchange with us. Every function
// works on the given clipboard, the application's when none is given.

// The name of the private format.
QString AlphaClipboardFormat();

// Whether the clipboard holds an image; the private item alone does not count.
bool ClipboardHasBitmap(QClipboard* clipboard = nullptr);

// Replaces the clipboard's contents by the picture (image and alpha item).
void CopyBitmap32ToClipboard(const TBitmap32& bitmap, QClipboard* clipboard = nullptr);

// Without an image on the clipboard dest stays as it is. Otherwise dest takes the
// image's size and colours, with the image's alpha (opaque for images without one),
// and then the alpha bytes of the private item when there is one. An item whose
// count differs from the image's pixel count raises EAlphaBlockError after dest has
// taken the image. EImageError ("Image too large") for an oversized image.
void PasteBitmap32FromClipboard(TBitmap32& dest, QClipboard* clipboard = nullptr);

} // namespace vz
