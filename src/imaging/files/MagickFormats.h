#pragma once

#include "imaging/core/Picture.h"

#include <string>

namespace vz {

// The general reader and writer library: TReadKind::Magick, TWriteKind::Gif and
// TWriteKind::Magick, by extension. Reading: JPEG 2000 through the image plug-ins
// only; MNG, Netpbm and PCX through ImageMagick; WMF through ImageMagick's metafile
// renderer; EMF and HIPS through this program's readers. Gives an 8-bit palette or
// grey picture, or a 24-bit one. Writing hands over a 24-bit copy: GIF (256
// colours, Floyd-Steinberg), MNG and PCX through ImageMagick, WMF and EMF with the
// picture embedded as a bitmap. EUnsupportedFormatError for other extensions and
// for JPEG 2000 without its plug-in.
void ReadMagickFormat(const std::string& fileName, TPicture& picture);
void WriteMagickFormat(const std::string& fileName, const TPicture& picture);

// TReadKind::Icon: this program's 32-bit icon reader, or, when it declines the file,
// the general library's icon reader (the icon's own depth, alpha dropped).
void ReadIconFile(const std::string& fileName, TPicture& picture);

} // namespace vz
