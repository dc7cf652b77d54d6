/*
 * Sends a save with options to the writer of its format kind. RunOptionWriter refuses an empty
 * picture before a real save. Each writer then either writes the file or, in preview, changes the
 * caller's picture in place, so the picture is also an output.
 */
#include "imaging/files/OptionWriters.h"

#include "imaging/files/AdaFormat.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/Picture24.h"
#include "imaging/files/TiffFormat.h"
#include "imaging/files/UnsupportedFormatError.h"

namespace vz {

void WriteAdaWithOptions(const std::string& fileName, TPicture& picture,
                         const TSaveOptions& options) {
    WriteAda(fileName, picture, options);
}

void WriteJpegWithOptions(const std::string& fileName, TPicture& picture,
                          const TSaveOptions& options) {
    // The preview never uses fileName. The JPEG is encoded in memory with the chosen quality and
    // progressiveness, then decoded back so the picture shows the compression loss, then brought
    // to 24 or 32 bits.
    if (!options.Preview) {
        WriteJpeg(fileName, picture, options.JpegQuality, options.JpegProgressive);
        return;
    }
    const std::vector<std::uint8_t> bytes =
        EncodeJpeg(picture, options.JpegQuality, options.JpegProgressive);
    picture = DecodeJpeg(bytes);
    NormalizeTo24Or32(picture);
}

void WriteJpeg2000WithOptions(const std::string& fileName, TPicture& picture,
                              const TSaveOptions& options) {
    if (options.Preview) {
        // JPEG 2000 has no preview, so the caller receives an empty picture.
        picture = TPicture{};
        return;
    }
    // The plug-in gets the file's own extension, so that a ".J2K" name receives a
    // bare code stream and a ".JP2" name the box format.
    TImagePlugins::ProgramPlugins().Save(fileName, ExtensionOf(fileName), Picture24Of(picture),
                                         "rate=" + options.Jpeg2000Rate);
}

void WriteTiffWithOptions(const std::string& fileName, TPicture& picture,
                          const TSaveOptions& options) {
    if (options.Preview) {
        picture = TPicture{};
        return;
    }
    WriteTiff(fileName, picture,
              options.TiffWithoutAlpha ? TTiffAlphaMode::Rgb : TTiffAlphaMode::KeepDepth,
              options.TiffCompression);
}

void RunOptionWriter(TWriteKind writeKind, const std::string& fileName, TPicture& picture,
                     const TSaveOptions& options) {
    // An empty picture raises only on a real save; in preview it is passed to the writer.
    if (!options.Preview) RefuseEmptyPicture(picture);
    switch (writeKind) {
    case TWriteKind::Ada:
        WriteAdaWithOptions(fileName, picture, options);
        return;
    case TWriteKind::Jpeg:
        WriteJpegWithOptions(fileName, picture, options);
        return;
    case TWriteKind::Jpeg2000:
        WriteJpeg2000WithOptions(fileName, picture, options);
        return;
    case TWriteKind::Tiff:
        WriteTiffWithOptions(fileName, picture, options);
        return;
    // Kinds other than these four have no options record to apply, and the message shows the
    // kind's numeric value.
    default:
        throw EImageError("Write kind " + std::to_string(int(writeKind)) + " has no save options");
    }
}

} // namespace vz
