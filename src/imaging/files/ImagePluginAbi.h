#pragma once

// The interface between the program and its image plug-ins: shared libraries in
// the program folder that export these five functions with C linkage under their
// plain names. The program passes file names as UTF-8 and the extension upper case
// without its ".".
//
// A load record arrives empty but for `Options`: null, or a text the plug-in may
// heed or ignore. "thumbnail=N" says that only a thumbnail whose longer side is N
// pixels will be made, so a smaller picture (an embedded preview) of at least that
// side will do.

#include <cstdint>

extern "C" {

// Pixel format codes: the low four bits give the sample layout (1 = one 8-bit
// sample per pixel, with `Palette` or, as 33, grey; 2 = one 16-bit sample; 3 =
// 24-bit blue, green, red; 4 = 32-bit blue, green, red and a fourth byte that is
// dropped on arrival; 5 = 32-bit blue, green, red, straight (not premultiplied)
// alpha, which arrives with its alpha); the high four bits 1 mark planar data (one
// plane per colour, `BytesPerLine` per plane row, the planes one after the other;
// not with 5). Rows run top down.
//
// Saving hands a plug-in 24-bit (3) or 8-bit (1) records; only the formats that
// arrive through plug-ins alone (not JPEG 2000) offer a 32-bit picture as 5 first,
// and a plug-in that answers 4 (unsupported pixel format) to that is asked again
// with the picture as 24-bit.
struct TImageContainer {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t BytesPerLine;
    std::int32_t PixelFormat;
    void* Pixels;
    std::uint8_t* Palette; // 256 x red, green, blue, or null
    const char* Options;   // NUL-terminated, e.g. "rate=0.0756"
};

// Result codes: 0 success, 2 unable to open the file, 3 error in the bitmap data,
// 4 unsupported pixel format, 5 unable to close the file, 6 the picture is larger
// than the program accepts (kMaxImageSide, kMaxImagePixels), told before the
// plug-in allocates its pixels.
typedef std::int32_t (*TLibLoadImage)(const char* fileName, const char* extension,
                                      TImageContainer* image);
typedef std::int32_t (*TLibSaveImage)(const char* fileName, const char* extension,
                                      TImageContainer* image);
typedef std::int32_t (*TLibFreeImage)(TImageContainer* image);
// Dialog filters: labels and patterns separated by "|".
typedef const char* (*TLibGetFilter)(void);
// Optional sixth export "LibGetIccProfile": the ICC colour profile embedded in the
// picture that LibLoadImage has just put into `image`. Sets `*profile` to its bytes
// (owned by the plug-in, valid until LibFreeImage of that record) and `*size` to
// their count, or null and 0 when the picture has none; returns 0. Plug-ins without
// it hand over no profile, and the host checks every profile before it uses one.
typedef std::int32_t (*TLibGetIccProfile)(const TImageContainer* image,
                                          const std::uint8_t** profile, std::int32_t* size);
}

namespace vz {
constexpr std::int32_t kPluginGrey8 = 33;
constexpr std::int32_t kPluginPlanar = 0x10;
constexpr std::int32_t kPluginBgra32 = 5;
constexpr std::int32_t kPluginTooLarge = 6;
} // namespace vz
