#include "cli/Commands.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/UnsupportedFormatError.h"

namespace vz::cli {

namespace {

// The save options from the command line, starting from the save dialog's
// defaults and corrected the way the dialog corrects its ADA choices.
TSaveOptions SaveOptionsFrom(TCommandLine& args) {
    TSaveOptions options = DefaultSaveOptions();
    TAdaChoice ada;
    ada.Model = args.TakeInt("ada-model", ada.Model, 1, 7);
    ada.Codec = int(args.TakeChoice("ada-codec", ada.Codec, {2, 3, 4, 5}));
    ada.ChannelSize = int(args.TakeChoice("ada-channel", ada.ChannelSize, {8, 16, 32}));
    SetAdaChoice(options, CorrectAdaChoice(ada));
    options.AdaAlpha = args.TakeFlag("ada-alpha", options.AdaAlpha);
    options.JpegQuality = std::uint8_t(args.TakeInt("quality", options.JpegQuality, 0, 100));
    options.JpegProgressive = args.TakeFlag("progressive", options.JpegProgressive);
    options.TiffCompression =
        std::uint32_t(args.TakeChoice("tiff-compression", 5, {1, 5, 32773, 32946, 8}));
    options.TiffWithoutAlpha = !args.TakeFlag("tiff-alpha", true);
    if (std::optional<std::string> rate = args.Take("j2k-rate")) options.Jpeg2000Rate = *rate;
    if (std::optional<std::string> text = args.Take("plugin-options"))
        options.PluginOptions = *text;
    return options;
}

} // namespace

// convert IN OUT [options]: load IN as the document does, save OUT through the
// registry with the given save options.
int RunConvert(TCommandLine& args) {
    args.ExpectPositional(2, 2);
    const TSaveOptions options = SaveOptionsFrom(args);
    args.CheckAllTaken();
    TFormatDispatcher images;
    TBitmap32 bitmap;
    LoadAsDocument(images, args.Positional()[0], bitmap);
    images.TakeBitmap(bitmap);
    images.AskSaveOptions = false;
    images.SetSaveOptions(options);
    if (!images.SaveImage(args.Positional()[1])) throw EUnsupportedFormatError();
    return kExitOk;
}

} // namespace vz::cli
