// Feeds arbitrary bytes to the program's own readers: the first byte picks the
// reader, the rest is the file. A reader may refuse the bytes with EImageError;
// anything else (a crash, a sanitizer report, another exception, a huge
// allocation) is a finding.

#include "imaging/core/ImageError.h"
#include "imaging/files/AutodeskCel.h"
#include "imaging/files/EmfFormat.h"
#include "imaging/files/HipsFormat.h"
#include "imaging/files/IconFormat.h"
#include "imaging/files/IlbmFormat.h"
#include "imaging/files/PspFormat.h"
#include "imaging/files/RawImage.h"
#include "imaging/files/RlaFormat.h"
#include "imaging/files/RsbFormat.h"
#include "imaging/files/SimpleFormats.h"
#include "imaging/files/WbmpFormat.h"
#include "imaging/files/XpmFormat.h"

#include <cstddef>
#include <cstdint>

namespace {

using vz::TBytes;
using vz::TPicture;

// The raw engine with parameters from the first bytes (sizes kept small: the
// caller of the raw engine chooses them, not the file).
void FuzzRaw(const TBytes& data) {
    if (data.size() < 6) return;
    vz::TRawImage raw;
    raw.Width = data[0];
    raw.Height = data[1];
    raw.Layout = data[2] % 6;
    raw.Arrangement = data[3] % 4;
    raw.BottomUp = data[4] & 1;
    raw.DataOffset = data[5];
    raw.DecodeRaw(TBytes(data.begin() + 6, data.end()));
    if (!raw.Bitmap.Empty()) raw.EncodeRaw(data);
}

void Fuzz(std::uint8_t selector, const TBytes& data) {
    TPicture picture;
    switch (selector % 14) {
    case 0:
        FuzzRaw(data);
        break;
    case 1:
        vz::DecodeSimpleFormat(".PAT", data, picture);
        break;
    case 2:
        vz::DecodeSimpleFormat(".MTV", data, picture);
        break;
    case 3:
        vz::DecodeSimpleFormat(".MIF", data, picture);
        break;
    case 4:
        vz::DecodeSimpleFormat(".PIX", data, picture);
        break;
    case 5:
        vz::DecodeWbmp(data, picture);
        break;
    case 6:
        picture = vz::DecodeXpm(data);
        break;
    case 7:
        picture = vz::DecodeIlbm(data);
        break;
    case 8:
        picture = vz::DecodeRsb(data);
        break;
    case 9: {
        vz::TIconFormat icon;
        icon.LoadFromBytes(data);
        break;
    }
    case 10:
        picture = vz::DecodeAutodeskCel(data);
        break;
    case 11:
        picture = vz::DecodeHips(data);
        break;
    case 12:
        picture = vz::DecodeEmf(data);
        break;
    default:
        picture = vz::DecodePsp(data);
        break;
    }
    if (!picture.Empty()) vz::PicturePixel(picture, picture.Width - 1, picture.Height - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    try {
        Fuzz(bytes[0], TBytes(bytes + 1, bytes + size));
    } catch (const vz::EImageError&) {
        // A refusal with a message is the expected outcome for bad input.
    }
    return 0;
}
