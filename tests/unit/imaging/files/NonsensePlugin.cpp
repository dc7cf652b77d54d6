// A test plug-in that hands back whatever its file name asks for, including
// records that make no sense, so that the host's checks can be tested.

#include "imaging/files/ImagePluginAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Static buffers that LibLoadImage points the returned record at, so the pixels and palette stay
// readable after the call returns and LibFreeImage has nothing to release.
std::uint8_t pixels[64];
std::uint8_t palette[768];

bool Has(const char* fileName, const char* word) {
    return std::strstr(fileName, word) != nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* LibGetLoadFilter() {
    return "Nonsense (*.nsx;*.tga)|*.nsx;*.tga";
}
__attribute__((visibility("default"))) const char* LibGetSaveFilter() {
    return "Nonsense (*.nsx)|*.nsx";
}

__attribute__((visibility("default"))) std::int32_t LibLoadImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    // A name holding "code" ends the call at once with the number after it as the status:
    // "code3.nsx" returns 3 and leaves the record untouched.
    if (const char* code = std::strstr(fileName, "code")) return std::atoi(code + 4);
    for (int i = 0; i < 64; ++i)
        pixels[i] = std::uint8_t(i * 3);
    for (int i = 0; i < 768; ++i)
        palette[i] = std::uint8_t(255 - i % 256);
    *image = TImageContainer{2, 2, 6, 3, pixels, nullptr, nullptr};
    // The checks run in order, so the whole-record replacements further down overwrite any field
    // changed here when a name holds several words.
    if (Has(fileName, "negative")) image->Width = -5;
    if (Has(fileName, "huge")) image->Width = image->Height = 1 << 30;
    if (Has(fileName, "nullpixels")) image->Pixels = nullptr;
    if (Has(fileName, "shortstride")) image->BytesPerLine = 4;
    if (Has(fileName, "planar4")) image->PixelFormat = 0x14;
    if (Has(fileName, "badformat")) image->PixelFormat = 7;
    if (Has(fileName, "grey")) *image = TImageContainer{2, 2, 2, 33, pixels, nullptr, nullptr};
    if (Has(fileName, "palette")) *image = TImageContainer{2, 2, 4, 1, pixels, palette, nullptr};
    if (Has(fileName, "planar3")) *image = TImageContainer{2, 1, 2, 0x13, pixels, nullptr, nullptr};
    if (Has(fileName, "bgra")) *image = TImageContainer{2, 2, 8, 5, pixels, nullptr, nullptr};
    if (Has(fileName, "fourth")) *image = TImageContainer{2, 2, 8, 4, pixels, nullptr, nullptr};
    if (Has(fileName, "planar5")) *image = TImageContainer{2, 2, 2, 0x15, pixels, nullptr, nullptr};
    return 0;
}

__attribute__((visibility("default"))) std::int32_t LibSaveImage(const char* fileName, const char*,
                                                                 TImageContainer* image) {
    // Save failures are chosen through the options string instead of the name: "code=9" returns 9
    // before any file is opened.
    if (const char* code = std::strstr(image->Options, "code=")) return std::atoi(code + 5);
    // Refuses only a record with PixelFormat 5 when the options hold "no32", returning 4, so the
    // save of that one format can be made to fail.
    if (std::strstr(image->Options, "no32") && image->PixelFormat == 5) return 4;
    FILE* f = std::fopen(fileName, "wb");
    if (!f) return 2;
    // Writes the record's size, format and options as text, so a test can read back exactly what
    // the host passed.
    std::fprintf(f, "%d %d %d %s", image->Width, image->Height, image->PixelFormat, image->Options);
    std::fclose(f);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t LibFreeImage(TImageContainer*) {
    return 0;
}
}
