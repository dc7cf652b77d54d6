/*
 * Loads and saves the formats that have no reader or writer of their own, choosing the route by
 * the file's extension. JPEG 2000 goes to the program's image plugins, EMF, HIPS and WMF to their
 * own modules, and the rest to the Magick bridge under a coder name. Unknown extensions raise
 * EUnsupportedFormat. Icons try the program's own 32-bit icon loader before falling back to the
 * Magick bridge.
 */
#include "imaging/files/GeneralLibrary.h"

#include "imaging/files/EmfFormat.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatErrors.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/HipsFormat.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/MagickBridge.h"
#include "imaging/files/Picture24.h"
#include "imaging/files/UIcon32.h"
#include "imaging/files/WmfWriter.h"

namespace vz {

void ReadGeneralLibrary(const std::string& fileName, TPicture& picture) {
    // The tests compare against upper-case names with the leading dot, so a match depends on
    // ExtensionOf giving that form.
    const std::string ext = ExtensionOf(fileName);
    const TImagePlugins& plugins = TImagePlugins::ProgramPlugins();
    if (ext == ".JP2" || ext == ".JPC" || ext == ".J2K") {
        plugins.Load(fileName, ext, picture);
        return;
    }
    if (ext == ".EMF") return ReadEmf(fileName, picture);
    if (ext == ".HIPS") return ReadHips(fileName, picture);
    // A null coder means no route exists for the extension, which is then rejected below.
    const char* coder = ext == ".MNG"                                       ? "MNG"
                        : ext == ".PCX"                                     ? "PCX"
                        : ext == ".WMF"                                     ? "WMF"
                        : (ext == ".PNM" || ext == ".PGM" || ext == ".PPM") ? "PNM"
                                                                            : nullptr;
    if (!coder) throw EUnsupportedFormat();
    ReadWithMagick(fileName, coder, picture, TMagickDepth::WithoutAlpha);
}

void WriteGeneralLibrary(const std::string& fileName, const TPicture& picture) {
    const std::string ext = ExtensionOf(fileName);
    // Every writer below receives this 24-bit copy, never the caller's picture.
    const TPicture copy = Picture24Of(picture);
    if (ext == ".WMF") return WriteWmf(fileName, copy);
    if (ext == ".EMF") return WriteEmf(fileName, copy);
    const char* coder = ext == ".GIF"   ? "GIF"
                        : ext == ".MNG" ? "MNG"
                        : ext == ".PCX" ? "PCX"
                                        : nullptr;
    if (!coder) throw EUnsupportedFormat();
    WriteWithMagick(fileName, coder, copy);
}

void ReadIconFile(const std::string& fileName, TPicture& picture) {
    const TBytes file = ReadFileBytes(fileName);
    TIcon32 icon;
    icon.LoadFromBytes(file);
    // When the own loader fails, the bytes already read are handed to the Magick decoder, so the
    // file is not read twice.
    if (icon.Success) {
        picture = std::move(icon.Bitmap);
        return;
    }
    picture = DecodeWithMagick(file, "ICO", TMagickDepth::WithoutAlpha);
}

} // namespace vz
