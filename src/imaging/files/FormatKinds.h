#pragma once

namespace vz {

// How an extension is read: each kind names the reader the dispatcher calls.
// The numbers are part of the program's outside face (`vistello-cli info` prints
// them), so an existing kind never changes its value.
enum class TReadKind : int {
    None = 0,            // not readable
    Ada = 1,             // the program's own ADA container, alpha image merged
    Bmp = 2,             // Windows bitmap
    Jpeg = 3,            // JPEG/JFIF; Image Info offers its comment only for this kind
    Tiff = 4,            // TIFF, always 32-bit with alpha
    Gif = 5,             // the first image of a GIF
    SunRaster = 6,       // Sun raster through ImageMagick at the stored depth
    Magick = 7,          // the general image library (ImageMagick or a plug-in)
    PictureRegistry = 8, // the reader registered for the extension
    SimpleFormat = 9,    // MTV, PIX, IMG, PAT, MIF headers read by our own code
    Wbmp = 10,           // WAP bitmap
    Xpm = 11,            // X Window pixmap
    Rsb = 12,            // Red Storm bitmap
    Ilbm = 13,           // Electronic Arts interleaved bitmap (IFF, LBM)
    Icon = 14,           // 32-bit Windows icon, else the general library's icon reader
    // Extensions outside the table that an image plug-in reads come through the
    // picture registry too (PictureRegistry).
};

// How an extension is written: each kind names the writer the dispatcher calls.
// Ada, Jpeg, Jpeg2000 and Tiff have save options. Values are fixed as for TReadKind.
enum class TWriteKind : int {
    None = 0,          // not writable
    Ada = 1,           // with options
    Bmp = 2,           // Windows bitmap at the picture's depth
    Jpeg = 3,          // with options
    Jpeg2000 = 4,      // through an image plug-in, with options
    Png = 5,           // alpha channel when the picture is 32-bit
    Tiff = 6,          // with options
    Gif = 7,           // the general image library, quantised to 256 colours
    SunRaster = 8,     // Sun raster through ImageMagick
    Targa = 9,         // Targa through ImageMagick
    Magick = 10,       // the general image library, 24-bit handed over (MNG, PCX, WMF, EMF)
    SimpleFormat = 11, // PSD, MTV, PAT, MIF, RAW written by our own code
    Sgi24 = 12,        // SGI image, 24-bit
    Sgi32 = 13,        // SGI image, 32-bit (RGBA)
    Wbmp = 14,         // WAP bitmap
    Xpm = 15,          // X Window pixmap
    Rsb = 16,          // Red Storm bitmap
    Icon = 17,         // 32-bit Windows icon with alpha
    Plugin = 18,       // an extension only an image plug-in writes, alpha handed over
};

} // namespace vz
